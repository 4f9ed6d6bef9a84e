/*
 * Checks the rules behind the sector, unit, ingredient and category registers by calling the
 * functions directly, with no window. Each test starts from the fixture's rows, queues answers in
 * prompt_ before a call that asks something, then reads the recorded questions or the database.
 * Deletion runs through ExcluiOuInativa: it confirms first, deletes an unused record, and offers
 * inactivation when the record is in use. In the state columns 4 marks an active row and 3 an
 * inactivated one.
 */
#include "registers/produtos/cadastros_fixture.h"
#include "registers/produtos/exclusao_registro.h"
#include "registers/produtos/listas_cadastro.h"
#include "registers/produtos/regras_cadastros.h"
#include "shell/funcao_db.h"

namespace qvx::cadastros {
namespace {

using test::execSql;
using test::inteiro;
using test::numero;

class CadastrosSimples : public test::CadastrosProduto {};

TEST_F(CadastrosSimples, EveryCompanyHasTheReservedSectorWhichCannotBeDeleted)
{
    // Ids repeat between companies, so a sector is identified only by its number plus its company.
    EXPECT_EQ(test::texto("select string_agg(id_setor || ':' || id_empresa || ':' || descricao, ',' "
                          "order by id_empresa, id_setor) from setor_estoque"),
              "1:1:ESTOQUE PRINCIPAL,2:1:COZINHA,1:2:ESTOQUE PRINCIPAL");
    EXPECT_FALSE(PodeExcluirSetor(1));
    EXPECT_EQ(prompt_->texts(), QStringList{"Este registro é reservado pelo sistema e não pode ser excluído!"});
    prompt_->clear();
    EXPECT_TRUE(PodeExcluirSetor(2));
    EXPECT_TRUE(prompt_->calls().isEmpty());
    // Numbers are counted within the company: company 1 holds 1 and 2, so 3 comes next, although
    // company 2 holds just 1.
    EXPECT_EQ(NovoId("setor_estoque", "id_setor", 1, "id_empresa"), 3);
}

TEST_F(CadastrosSimples, ASectorInUseIsOfferedForInactivationAnUnusedOneGoes)
{
    // Sector 3 is used by an ingredient and sector 4 by a stock row whose last value is 0, so the
    // mere row counts as use. Sector 2 has neither.
    execSql("insert into setor_estoque (id_setor, id_empresa, descricao) values (3, 1, 'BAR'), (4, 1, 'DEPOSITO');"
            "insert into composicao (id_composicao, id_empresa, descricao, id_setor) values (1, 1, 'GELO', 3);"
            "insert into setor_estoque_material values (50, 4, 1, 0)");
    for (int setor : {2, 3, 4}) {
        // Two answers are queued per sector, though a deletion asks just once. The Sim left over
        // from sector 2 is taken by sector 3, which changes nothing because the answers are all
        // the same.
        prompt_->answer(PromptAnswer::Sim);
        prompt_->answer(PromptAnswer::Sim);
        const auto r = ExcluiOuInativa({"setor_estoque", "id_setor", setor, "id_empresa", "id_situacao"});
        EXPECT_EQ(r, setor == 2 ? ResultadoExclusao::Excluido : ResultadoExclusao::Inativado) << setor;
    }
    EXPECT_EQ(test::texto("select string_agg(id_setor || ':' || id_situacao, ',' order by id_setor) from setor_estoque "
                          "where id_empresa = 1"),
              "1:4,3:3,4:3");
}

TEST_F(CadastrosSimples, AUnitInUseIsInactivatedInsteadOfDeletedAndLeavesTheProductList)
{
    produto(1, "P1", "PIZZA");
    execSql("insert into unidades (uni_001, emp_001, uni_002, uni_003) values (3, 1, 'CAIXA', 'CX')");
    ASSERT_EQ(listaUnidades().size(), 3);

    // Agreeing to delete but refusing the inactivation must leave the row active, with Mantido as
    // the result.
    prompt_->answer(PromptAnswer::Sim);
    prompt_->answer(PromptAnswer::Nao);
    EXPECT_EQ(ExcluiOuInativa({"unidades", "uni_001", 1, "emp_001", "sit_001"}), ResultadoExclusao::Mantido);
    EXPECT_EQ(inteiro("select sit_001 from unidades where uni_001 = 1 and emp_001 = 1"), 4);

    // Forgets the questions of the first attempt, so the count of two below covers this attempt
    // alone.
    prompt_->clear();
    prompt_->answer(PromptAnswer::Sim);
    prompt_->answer(PromptAnswer::Sim);
    EXPECT_EQ(ExcluiOuInativa({"unidades", "uni_001", 1, "emp_001", "sit_001"}), ResultadoExclusao::Inativado);
    ASSERT_EQ(prompt_->calls().size(), 2);
    EXPECT_EQ(prompt_->calls()[0].text, kConfirmaExclusao);
    EXPECT_EQ(prompt_->calls()[1].text, kOfereceInativacao);
    EXPECT_EQ(prompt_->calls()[1].icon, PromptIcon::Erro);
    EXPECT_EQ(inteiro("select sit_001 from unidades where uni_001 = 1 and emp_001 = 1"), 3);
    // Unit 1 exists in company 2 as well; the company column named in the call keeps that row out
    // of the update.
    EXPECT_EQ(inteiro("select sit_001 from unidades where uni_001 = 1 and emp_001 = 2"), 4);

    const Lista unidades = listaUnidades();
    ASSERT_EQ(unidades.size(), 2);
    EXPECT_EQ(unidades[0].texto, "KG - QUILO");

    prompt_->answer(PromptAnswer::Sim);  // an unused unit goes at once
    EXPECT_EQ(ExcluiOuInativa({"unidades", "uni_001", 3, "emp_001", "sit_001"}), ResultadoExclusao::Excluido);
    prompt_->answer(PromptAnswer::Nao);
    // A refusal at the first question gives Desistiu; Mantido is a refusal at the second.
    EXPECT_EQ(ExcluiOuInativa({"unidades", "uni_001", 2, "emp_001", "sit_001"}), ResultadoExclusao::Desistiu);
    // Units 1 and 2 remain: the inactivated one is still a row, and only unit 3 was deleted.
    EXPECT_EQ(inteiro("select count(*) from unidades where emp_001 = 1"), 2);
}

TEST_F(CadastrosSimples, AnIngredientsCostReachesItsProductsOnlyWithTheCompanySwitch)
{
    execSql("insert into composicao (id_composicao, id_empresa, descricao, valor_custo) values "
            "  (1, 1, 'QUEIJO', 4), (2, 1, 'MOLHO', 1);");
    produto(1, "P1", "PIZZA");
    produto(2, "P2", "SUCO");
    execSql("update materiais set mat_008 = 30, mat_012 = 5, mat_006 = 0, mat_018 = 0;"
            "insert into materiais_composicao values (1, 1, 1, 2.5), (1, 1, 2, 1)");
    // mat_006 takes the recipe cost and mat_018 the margin in percent, rounded here for a stable
    // comparison.
    auto colunas = [] {
        return test::texto("select string_agg(mat_001 || ':' || mat_006::float8 || ':' || round(mat_018, 2), ',' "
                           "order by mat_001) from materiais");
    };
    // The cost changes straight in the database, so the step that follows a save has to be called
    // by hand. With the switch off it returns false and touches no product.
    execSql("update composicao set valor_custo = 2 where id_composicao = 1");
    EXPECT_FALSE(AposSalvarComposicao(1));
    EXPECT_EQ(colunas(), "1:0:0.00,2:0:0.00");

    execSql("update empresas set b_atualiza_custo_material_composicao = true where emp_001 = 1");
    EXPECT_TRUE(AposSalvarComposicao(1));
    // recipe 2.5 x 2 + 1 = 6; margin 30 / (5 + 6) - 1
    EXPECT_EQ(colunas(), "1:6:172.73,2:0:0.00");
}

TEST_F(CadastrosSimples, IngredientBalanceInItsSectorAndTheCategoryPicturesFolder)
{
    execSql("insert into composicao (id_composicao, id_empresa, descricao, id_setor) values (1, 1, 'GELO', 2);"
            "insert into setor_estoque_composicao values (1, 2, 1, 12.5)");
    EXPECT_DOUBLE_EQ(EstoqueComposicao(1, 2), 12.5);
    // A sector with no balance row for the ingredient reads as 0, not as an error.
    EXPECT_DOUBLE_EQ(EstoqueComposicao(1, 1), 0);
    EXPECT_TRUE(pastaImagensCategoria().endsWith("Imagens/categoria/"));
}

}  // namespace
}  // namespace qvx::cadastros
