/*
 * Tests two parts of the product register against the database: the recipe and the tax fields.
 * Recipe lines are written as they are inserted or deleted, while the cost and price they change
 * stay in the open record until it is saved. The tax tests apply presets to a record and run the
 * category mode, where the answer given at the save decides between updating a whole category and
 * saving the one product. Inserting recipe lines needs the record in edit state.
 */
#include "registers/produtos/cadastro_produto.h"
#include "registers/produtos/cadastros_fixture.h"
#include "registers/produtos/tributos_produto.h"

namespace qvx::cadastros {
namespace {

using test::execSql;
using test::inteiro;
using test::numero;
using test::texto;

class ReceitaTributos : public test::CadastrosProduto {
protected:
    void SetUp() override
    {
        // Ingredient 10 exists in both companies under different names, so a lookup that ignored
        // the company could find the wrong one. The product starts with cost 10, margin 20 and no
        // recipe cost.
        CadastrosProduto::SetUp();
        execSql("insert into composicao (id_composicao, id_empresa, descricao, valor_custo, id_unidade) values "
                "  (10, 1, 'QUEIJO', 4.00, 2), (11, 1, 'MOLHO', 1.50, 1), (10, 2, 'DA OUTRA', 9, 1)");
        produto(1, "P1", "PIZZA");
        execSql("update materiais set mat_012 = 10, mat_018 = 20, mat_006 = 0 where mat_001 = 1");
    }
    // The recipe as "ingredient:quantity" pairs in a fixed order; string_agg over no rows gives
    // null, which coalesce turns into an empty text.
    static QString receita()
    {
        return texto("select coalesce(string_agg(id_composicao || ':' || quantidade, ',' order by id_composicao), '') "
                     "from materiais_composicao where id_material = 1 and id_empresa = 1");
    }
};

TEST_F(ReceitaTributos, RecipeLinesAreInsertedReplacedAndDeletedWithTheirCost)
{
    CadastroProduto c;
    c.abre(1);
    c.Editar();
    const auto queijo = c.BuscaIngrediente("10");
    ASSERT_TRUE(queijo);
    EXPECT_EQ(queijo->descricao, "QUEIJO");
    EXPECT_EQ(queijo->unidade, "KG");

    ASSERT_TRUE(c.InsereItemReceita(queijo, 2.5));
    EXPECT_EQ(receita(), "10:2.500");
    EXPECT_DOUBLE_EQ(c.registro().numero("mat_006"), 10);  // 2.5 x 4.00
    EXPECT_DOUBLE_EQ(c.registro().numero("mat_008"), 24);  // (10 + 10) x 1.2

    ASSERT_TRUE(c.InsereItemReceita(queijo, 1));  // one line per ingredient: the quantity is replaced
    ASSERT_TRUE(c.InsereItemReceita(c.BuscaIngrediente("11"), 2));
    EXPECT_EQ(receita(), "10:1.000,11:2.000");
    // 1 x 4.00 + 2 x 1.50 = 7. Had the second insertion of the cheese added to the first, the
    // total would be 17.
    EXPECT_DOUBLE_EQ(c.registro().numero("mat_006"), 7);

    const db::Result linhas = LinhasReceita(1);
    ASSERT_EQ(linhas.rowCount(), 2);
    // Column 5 is the cost of each line, and the lines have to add up to the product's recipe
    // cost.
    EXPECT_DOUBLE_EQ(linhas.value(0, 5).toDouble() + linhas.value(1, 5).toDouble(), 7);

    prompt_->answer(PromptAnswer::Nao);
    EXPECT_FALSE(c.ExcluiItemReceita(11));
    prompt_->answer(PromptAnswer::Sim);
    EXPECT_TRUE(c.ExcluiItemReceita(11));
    // Both deletion attempts asked, so index 1 is the second question, the one answered Yes.
    EXPECT_EQ(prompt_->calls().value(1).text, "Deseja excluir o registro? Esta ação não pode ser desfeita!");
    EXPECT_EQ(receita(), "10:1.000");
    EXPECT_DOUBLE_EQ(c.registro().numero("mat_006"), 4);
    // With only the cheese left, the price is (10 + 4) x 1.2 = 16.8.
    EXPECT_DOUBLE_EQ(c.registro().numero("mat_008"), 16.8);

    // The lines are in the database already; the product's own cost waits for its save.
    c.Cancelar();
    EXPECT_EQ(receita(), "10:1.000");
    EXPECT_DOUBLE_EQ(numero("select mat_006 from materiais where mat_001 = 1"), 0);
}

TEST_F(ReceitaTributos, RecipeRefusalsWriteNothing)
{
    CadastroProduto c;
    c.abre(1);
    const auto queijo = c.BuscaIngrediente("10");
    EXPECT_FALSE(c.InsereItemReceita(queijo, 1));  // browse state
    c.Editar();
    struct Caso {
        std::optional<IngredienteReceita> ingrediente;
        double quantidade;
        const char* mensagem;
    };
    // The limit is tested from both sides: 1000000 is refused here and 999999 is accepted after
    // the loop. Zero and negative quantities get the same message.
    const Caso casos[] = {
        {std::nullopt, 1, "Não foi informado nenhum item a adicionar!"},
        {queijo, 0, "Quantidade inválida!"},
        {queijo, -1, "Quantidade inválida!"},
        {queijo, 1000000, "Quantidade inválida!"},
    };
    for (const Caso& caso : casos) {
        prompt_->clear();
        EXPECT_FALSE(c.InsereItemReceita(caso.ingrediente, caso.quantidade));
        EXPECT_EQ(prompt_->texts(), QStringList{QString::fromUtf8(caso.mensagem)});
    }
    EXPECT_TRUE(c.InsereItemReceita(queijo, 999999));
    prompt_->clear();
    EXPECT_FALSE(c.BuscaIngrediente("99"));
    EXPECT_EQ(prompt_->texts(), QStringList{"Item não encontrado!"});
    // Only the accepted line is stored, so none of the refusals left a row behind.
    EXPECT_EQ(receita(), "10:999999.000");
}

TEST_F(ReceitaTributos, TaxPresetsSetSixFieldsAndLeaveTheRates)
{
    CadastroProduto c;
    c.abre(1);
    c.Editar();
    c.registro().setValor("icms", 18);
    aplicaConfiguracaoFiscal(c.registro(), ConfiguracaoFiscal::SubstituicaoTributaria);
    // A reference to the live record, so the later checks see each new preset without fetching it
    // again.
    const Registro& r = c.registro();
    EXPECT_EQ(QStringList({r.texto("orm_codigo"), r.texto("cfop_consumidor"), r.texto("cst_consumidor"),
                           r.texto("cso_codigo"), r.texto("pis_codigo_saida"), r.texto("cof_codigo_saida"),
                           r.texto("icms")}),
              QStringList({"0", "5405", "60", "500", "49", "49", "18"}));
    // The presets are applied one over another: each has to replace the codes the previous one
    // left, while the typed rate of 18 stays.
    aplicaConfiguracaoFiscal(c.registro(), ConfiguracaoFiscal::Isento);
    EXPECT_EQ(r.texto("cst_consumidor") + "/" + r.texto("cso_codigo") + "/" + r.texto("cfop_consumidor"), "40/400/5102");
    aplicaConfiguracaoFiscal(c.registro(), ConfiguracaoFiscal::Tributado);
    EXPECT_EQ(r.texto("cst_consumidor") + "/" + r.texto("cso_codigo"), "0/102");
}

TEST_F(ReceitaTributos, CategoryTaxModeChangesOnlyTheChosenColumnsOfThatCategory)
{
    produto(2, "P2", "SUCO");
    produto(3, "P3", "X-BURGUER", 2);
    // Every product starts with the same filled-in tax data, so a column wiped or changed by
    // mistake shows up in the comparison.
    execSql("update materiais set orm_codigo = 1, cst_consumidor = 0, cso_codigo = 101, cfop_consumidor = '5101', "
            " icms = 12, pis = 1.65, ncm = '22021000', cest = '0300700', codigo_anp = 'ANP'");
    const QString antes = texto("select string_agg(concat_ws('|', mat_001, orm_codigo, cst_consumidor, cso_codigo, "
                                "cfop_consumidor, icms, pis, ncm, cest, codigo_anp), ';' order by mat_001) from materiais");

    CadastroProduto c(CadastroProduto::TributosCategoria);
    // Product 3 belongs to category 2, but the mode moves the record to category 1. The update has
    // to follow the category chosen in the record, not the one the product is stored with.
    c.abre(3);
    c.IniciaTributosCategoria();
    EXPECT_EQ(c.registro().estado(), EstadoRegistro::Editando);
    EXPECT_EQ(c.registro().inteiro("cat_001"), 1);  // the first category by name: BEBIDAS
    // Columns left null or blank must not be written: of the tax columns, only the two given
    // values below count. The description is changed as well, to show that this path ignores it.
    for (const QString& coluna : colunasTributosCategoria())
        c.registro().setValor(coluna, QVariant());
    c.registro().setValor("codigo_anp", "  ");
    c.registro().setValor("cso_codigo", 102);
    c.registro().setValor("cfop_consumidor", "5102");
    c.registro().setValor("ncm", QVariant());
    c.registro().setValor("mat_003", "NAO GRAVA");

    prompt_->answer(PromptAnswer::Sim);
    EXPECT_EQ(c.Salva(), CadastroProduto::ResultadoSalva::TributosAtualizados);
    EXPECT_EQ(prompt_->calls().value(0).text, "Confirma a atualização dos tributos?");
    EXPECT_EQ(prompt_->calls().value(0).title, "ATENÇÃO");
    // Products 1 and 2 take the two new codes and keep the rest. Product 3, the one open in the
    // record, keeps its row because it is stored in category 2.
    EXPECT_EQ(texto("select string_agg(concat_ws('|', mat_001, orm_codigo, cst_consumidor, cso_codigo, "
                    "cfop_consumidor, icms, pis, ncm, cest, codigo_anp, mat_003), ';' order by mat_001) from materiais"),
              "1|1|0|102|5102|12.00|1.65|22021000|0300700|ANP|PIZZA;"
              "2|1|0|102|5102|12.00|1.65|22021000|0300700|ANP|SUCO;"
              "3|1|0|101|5101|12.00|1.65|22021000|0300700|ANP|X-BURGUER");
    EXPECT_EQ(c.registro().estado(), EstadoRegistro::Editando);  // the window stays on the record
    EXPECT_FALSE(antes.isEmpty());

    // Answering No saves the product itself, with the category chosen on the fiscal page.
    prompt_->clear();
    prompt_->answer(PromptAnswer::Nao);
    // The record still holds category 1 and code 102 from before, so an ordinary save writes them
    // together with the new description.
    c.registro().setValor("mat_003", "X-BURGUER DUPLO");
    EXPECT_EQ(c.Salva(), CadastroProduto::ResultadoSalva::Gravado);
    EXPECT_EQ(texto("select concat_ws('|', mat_003, cat_001, cso_codigo) from materiais where mat_001 = 3"),
              "X-BURGUER DUPLO|1|102");
}

TEST_F(ReceitaTributos, TheCategoryUpdateNeedsACategoryAndAValue)
{
    EXPECT_EQ(AtualizaTributosPorCategoria(0, {{"cso_codigo", 102}}), 0);
    // Neither entry gives the update anything to write: ncm is not among the columns it changes,
    // and a null text counts as no value.
    EXPECT_EQ(AtualizaTributosPorCategoria(1, {{"ncm", "1"}, {"icms", QString()}}), 0);
    // Zero is a real rate, not a missing value. The result is the number of products updated, here
    // the single one in category 1.
    EXPECT_EQ(AtualizaTributosPorCategoria(1, {{"icms", 0}}), 1);
    EXPECT_DOUBLE_EQ(numero("select icms from materiais where mat_001 = 1"), 0);
}

}  // namespace
}  // namespace qvx::cadastros
