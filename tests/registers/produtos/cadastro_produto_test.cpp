/*
 * Drives the product register through its record object, without a window. A test opens a product
 * with abre, enters edit state with Novo or Editar, and sets fields with setValor, which runs the
 * rules tied to the field; Salva, Cancelar or Excluir then ends the work. Outcomes are read from
 * the record, from the recorded prompts, from signals such as focaCampo, and from the tables. The
 * order matters: in browse state setValor runs no rule, and answers to questions must be queued
 * before the call that asks them.
 */
#include <QSignalSpy>

#include "registers/produtos/cadastro_produto.h"
#include "registers/produtos/cadastros_fixture.h"
#include "shell/db/connection.h"

namespace qvx::cadastros {
namespace {

using test::execSql;
using test::inteiro;
using test::numero;
using test::texto;

// Adds a ready-made new product and a reader of stored prices to the shared product fixture.
class CadastroProdutoTeste : public test::CadastrosProduto {
protected:
    // A new product with everything a save needs.
    static void preencheNovo(CadastroProduto& c, const QString& codigo = QStringLiteral("7891000"))
    {
        // Novo must come first, because it starts the insert and fills in defaults; unit and
        // sector come from there and are not set here. A second product in the same test needs its
        // own code, as a code already in use is cleared on insert.
        c.Novo();
        c.registro().setValor("mat_004", codigo);
        c.registro().setValor("mat_003", "COCA COLA 2L");
        c.registro().setValor("cat_001", 1);
        c.registro().setValor("mat_008", 9.5);
    }
    static double coluna(const char* nome, int produto = 1)
    {
        // A column name cannot be a bound parameter, so it is put into the SQL text, while the
        // product number is bound. Null reads as -1, which keeps an unset price apart from a
        // stored 0.
        return numero(QStringLiteral("select coalesce(%1, -1) from materiais where mat_001 = :p and emp_001 = 1")
                          .arg(QLatin1String(nome)),
                      {{"p", produto}});
    }
};

TEST_F(CadastroProdutoTeste, TheFirstProductGetsNumberOneWithItsBalanceRowAndDefaults)
{
    // Company 2 already has product 5. Numbers run per company, so the first product here must get
    // 1 and not 6.
    execSql("insert into materiais (mat_001, emp_001, mat_004, mat_003) values (5, 2, 'X', 'DA OUTRA EMPRESA')");
    CadastroProduto c;
    c.abre(0);
    EXPECT_FALSE(c.registro().temRegistro());
    preencheNovo(c);
    EXPECT_EQ(c.legendaSituacao(), "Produto ativo");
    // Created after the fields are filled, so the count covers the save alone.
    QSignalSpy salvo(&c, &CadastroProduto::salvo);
    ASSERT_EQ(c.Salva(), CadastroProduto::ResultadoSalva::Gravado);
    EXPECT_TRUE(prompt_->calls().isEmpty()) << prompt_->texts().join('|').toStdString();

    EXPECT_EQ(c.idMaterial(), 1);
    ASSERT_EQ(salvo.count(), 1);
    EXPECT_EQ(c.registro().estado(), EstadoRegistro::Navegando);
    EXPECT_EQ(c.registro().texto("mat_004"), "7891000");
    // The values not set by preencheNovo are the defaults: situation 4, type 1, production P, size
    // M, unit 1, sector 1, and user 7 with a date as the registration stamp.
    EXPECT_EQ(texto("select concat_ws('|', sit_001, mtp_001, tipo_producao, tamanho_padrao, uni_001, id_setor, "
                    "usu_001_1, mat_009, b_venda_tamanho, dat_001_1 is not null) from materiais where mat_001 = 1 and emp_001 = 1"),
              "4|1|P|M|1|1|7|0|f|t");
    // Saving a new product also creates its balance row, for the product's sector and with
    // quantity zero.
    EXPECT_EQ(texto("select concat_ws('|', id_material, id_setor, id_empresa, quantidade) from setor_estoque_material"),
              "1|1|1|0.000");

    // The same object starts another insert straight from browse state, without a new abre.
    preencheNovo(c, "7891001");
    ASSERT_EQ(c.Salva(), CadastroProduto::ResultadoSalva::Gravado);
    EXPECT_EQ(c.idMaterial(), 2);
}

TEST_F(CadastroProdutoTeste, PriceMarginAndCostFollowEachOtherOnce)
{
    execSql("insert into materiais (mat_001, emp_001, mat_004, mat_003, cat_001, uni_001, id_setor, mat_006, mat_008, "
            " mat_012, mat_018) values (1, 1, 'P1', 'PIZZA', 1, 1, 1, 10, 0, 0, 0)");
    CadastroProduto c;
    c.abre(1);
    Registro& r = c.registro();
    r.setValor("mat_018", 50);  // browse state: no rule runs
    EXPECT_DOUBLE_EQ(r.numero("mat_008"), 0);
    c.Editar();
    // mat_006 is 10 at this point and mat_012 is 0, and the price still stays at 0, so mat_006
    // alone does not start the calculation.
    r.setValor("mat_018", 20);  // cost 0: the price stays
    EXPECT_DOUBLE_EQ(r.numero("mat_008"), 0);

    r.setValor("mat_006", 5);
    r.setValor("mat_012", 10);
    // The two cost fields add up to 15, and 15 plus the 20 percent margin gives 18.
    EXPECT_DOUBLE_EQ(r.numero("mat_008"), 18);
    EXPECT_DOUBLE_EQ(r.numero("mat_018"), 20);
    // Now the rule runs the other way: 30 over a cost of 15 is a margin of 100 percent. The margin
    // set by this rule must not set the price again, which is why both values are checked.
    r.setValor("mat_008", 30);
    EXPECT_DOUBLE_EQ(r.numero("mat_018"), 100);
    EXPECT_DOUBLE_EQ(r.numero("mat_008"), 30);
    EXPECT_TRUE(r.valor("valor_tabela2").isNull());  // the term margin is off: never touched
}

TEST_F(CadastroProdutoTeste, TermPriceFollowsThePriceWhenTheCompanyUsesATermMargin)
{
    execSql("update empresas set b_utiliza_margem_preco_prazo = true, margem_preco_prazo = 10 where emp_001 = 1");
    CadastroProduto c;
    c.abre(0);
    c.Novo();
    c.registro().setValor("mat_008", 20);
    // The term price is the price plus the company's 10 percent: 20 becomes 22.
    EXPECT_DOUBLE_EQ(c.registro().numero("valor_tabela2"), 22);
}

TEST_F(CadastroProdutoTeste, APriceChangeGoesToTheDefaultSizeAndThePlatformPriceOnly)
{
    // The prices 1, 2, 3 and 4 are all different, so a change written to the wrong size shows up
    // at once.
    execSql("insert into materiais (mat_001, emp_001, mat_004, mat_003, cat_001, uni_001, id_setor, mat_008, "
            " tamanho_padrao, valor_tam_p, valor_tam_m, valor_tam_gg, valor_ifood) "
            "values (1, 1, 'P1', 'PIZZA', 1, 1, 1, 10, 'GG', 1, 2, 3, 4)");
    CadastroProduto c;
    c.abre(1);
    c.Editar();
    c.registro().setValor("mat_008", 45);
    EXPECT_DOUBLE_EQ(c.registro().numero("valor_tam_gg"), 45);
    EXPECT_DOUBLE_EQ(c.registro().numero("valor_ifood"), 45);
    EXPECT_DOUBLE_EQ(c.registro().numero("valor_tam_p"), 1);
    EXPECT_DOUBLE_EQ(c.registro().numero("valor_tam_m"), 2);

    c.registro().setValor("tamanho_padrao", "X");  // no such size: no size price changes
    c.registro().setValor("mat_008", 50);
    // GG keeps the 45 of the earlier change although the price is now 50, since the default size
    // no longer points to it.
    EXPECT_DOUBLE_EQ(c.registro().numero("valor_tam_gg"), 45);
}

TEST_F(CadastroProdutoTeste, ThePlatformPriceIsDerivedAtSaveUnlessTypedByHand)
{
    // the company's percentage as the row holds it at the save, not the copy the login made
    execSql("update empresas set porcentagem_ifood = 15 where emp_001 = 1");
    // The two percentages differ so that the result tells which was used: 20 plus 15 percent is
    // 23, while the login's 40 would give 28.
    RecProj.dPorcentagemIfood = 40;
    CadastroProduto c;
    c.abre(0);
    preencheNovo(c);
    c.registro().setValor("mat_008", 20);
    // Typed by hand, but the flag that protects a typed value is not set, so the save replaces 99
    // with the derived price.
    c.registro().setValor("valor_ifood", 99);
    ASSERT_EQ(c.Salva(), CadastroProduto::ResultadoSalva::Gravado);
    EXPECT_DOUBLE_EQ(coluna("valor_ifood"), 23);

    c.Editar();
    // With this flag set the save leaves the platform price alone, and the typed 99 is stored.
    c.registro().setValor("b_ignora_porcent", true);
    c.registro().setValor("valor_ifood", 99);
    ASSERT_EQ(c.Salva(), CadastroProduto::ResultadoSalva::Gravado);
    EXPECT_DOUBLE_EQ(coluna("valor_ifood"), 99);
}

TEST_F(CadastroProdutoTeste, ACodeInUseIsClearedOnInsertAndRefusesTheSaveOnEdit)
{
    produto(1, "ABC", "COCA COLA");
    produto(2, "XYZ", "GUARANA");
    const QString mensagem = QStringLiteral("Este código já foi cadastrado para o produto: \n1 - COCA COLA");

    CadastroProduto novo;
    novo.abre(0);
    novo.Novo();
    QSignalSpy foco(&novo, &CadastroProduto::focaCampo);
    // The blanks and the lower case show that the code is compared trimmed and without regard to
    // case, since it must match the stored ABC.
    novo.registro().setValor("mat_004", " abc ");
    EXPECT_EQ(prompt_->texts(), QStringList{mensagem});
    EXPECT_EQ(novo.registro().texto("mat_004"), "");
    // last() on an empty list is undefined behaviour, so the test has to stop here if no focus was
    // requested.
    ASSERT_GE(foco.count(), 1);
    EXPECT_EQ(foco.last().at(0).toString(), "mat_004");

    prompt_->clear();
    CadastroProduto edicao;
    edicao.abre(2);
    edicao.Editar();
    edicao.registro().setValor("mat_004", "XYZ");  // its own code is no conflict
    EXPECT_TRUE(prompt_->calls().isEmpty());
    // Unlike an insert, an edit keeps the conflicting code in the field after the warning. The
    // save is then what protects the table: it is refused, the record stays in edit state and the
    // row keeps XYZ.
    edicao.registro().setValor("mat_004", "ABC");
    EXPECT_EQ(prompt_->texts(), QStringList{mensagem});
    EXPECT_EQ(edicao.registro().texto("mat_004"), "ABC");
    EXPECT_EQ(edicao.Salva(), CadastroProduto::ResultadoSalva::Recusado);
    EXPECT_EQ(edicao.registro().estado(), EstadoRegistro::Editando);
    EXPECT_EQ(texto("select mat_004 from materiais where mat_001 = 2 and emp_001 = 1"), "XYZ");
}

TEST_F(CadastroProdutoTeste, ChecksBeforeTheSaveStopInOrderAndKeepTheRecord)
{
    CadastroProduto c;
    c.abre(0);
    c.Novo();
    QSignalSpy foco(&c, &CadastroProduto::focaCampo);
    // One step of the walk: try to save while the field is missing, expect its message, then give
    // the value so that the next save reaches the next check.
    struct Passo {
        const char* campo;
        QVariant valor;
        const char* mensagem;  // the stop before the value is given
    };
    // The rows follow the order in which the save checks the fields, so they cannot be reordered
    // freely. The unit has no message because a new product already has one by default, so there
    // is no stop to expect.
    const Passo passos[] = {
        {"cat_001", 1, "Favor informar a categoria."},
        {"mat_004", "P1", "Favor informar um código de referência."},
        {"mat_003", "PIZZA", "Favor informar a Descrição."},
        {"uni_001", 1, nullptr},
    };
    for (const Passo& p : passos) {
        if (p.mensagem) {
            prompt_->clear();
            EXPECT_EQ(c.Salva(), CadastroProduto::ResultadoSalva::Recusado);
            EXPECT_EQ(prompt_->texts(), QStringList{QString::fromUtf8(p.mensagem)});
            // Besides the message, a refused save asks for the focus on the field that stopped it.
            EXPECT_EQ(foco.last().at(0).toString(), QLatin1String(p.campo));
            EXPECT_EQ(prompt_->calls().value(0).title, "Atenção");
        }
        c.registro().setValor(p.campo, p.valor);
    }
    // The unit and the sector have defaults, so their checks can be reached only by clearing them.
    // The unit is restored before the sector is cleared, which leaves one fault at a time.
    c.registro().setValor("uni_001", QVariant());
    prompt_->clear();
    EXPECT_EQ(c.Salva(), CadastroProduto::ResultadoSalva::Recusado);
    EXPECT_EQ(prompt_->texts(), QStringList{"Favor informar uma Unidade."});
    c.registro().setValor("uni_001", 1);
    c.registro().setValor("id_setor", QVariant());
    prompt_->clear();
    EXPECT_EQ(c.Salva(), CadastroProduto::ResultadoSalva::Recusado);
    EXPECT_EQ(prompt_->texts(), QStringList{"Favor informar o setor."});
    // After all the refusals the record is still being inserted, and no product has reached the
    // table.
    EXPECT_EQ(c.registro().estado(), EstadoRegistro::Inserindo);
    EXPECT_EQ(inteiro("select count(*) from materiais"), 0);
}

TEST_F(CadastroProdutoTeste, ALegacyCodeOfAnotherProductRefusesTheSaveAnEmptyOneNever)
{
    // Product 9 holds the legacy code L1, which is then given to product 1 as well; product 8
    // holds an empty one, for the second half of the test.
    execSql("insert into materiais (mat_001, emp_001, mat_003, mat_002) values (8, 1, 'ANTIGO', ''), (9, 1, 'OUTRO', 'L1')");
    produto(1, "P1", "PIZZA");
    execSql("update materiais set mat_002 = 'L1' where mat_001 = 1");
    CadastroProduto c;
    c.abre(1);
    c.Editar();
    // Nothing was changed in this edit: the check looks at the stored legacy code itself, not at
    // whether the user touched it.
    EXPECT_EQ(c.Salva(), CadastroProduto::ResultadoSalva::Recusado);
    EXPECT_EQ(prompt_->texts(), QStringList{"Esse Material já foi cadastrado."});

    prompt_->clear();
    c.abre(0);
    preencheNovo(c);  // no legacy code: an old product with an empty one is no conflict
    EXPECT_EQ(c.Salva(), CadastroProduto::ResultadoSalva::Gravado);
}

TEST_F(CadastroProdutoTeste, WholesaleNeedsAQuantityAndAPriceOnlyWhenTicked)
{
    produto(1, "P1", "PIZZA");
    CadastroProduto c;
    c.abre(1);
    c.Editar();
    // Set before the box is ticked, to show that ticking discards an earlier quantity. For the
    // same reason the quantity that counts is entered after the tick.
    c.registro().setValor("quantidade_atacado", 12);
    c.registro().setValor("b_venda_atacado", true);
    EXPECT_EQ(c.registro().inteiro("quantidade_atacado"), 0);  // the box resets the quantity
    QSignalSpy foco(&c, &CadastroProduto::focaCampo);
    EXPECT_EQ(c.Salva(), CadastroProduto::ResultadoSalva::Recusado);
    EXPECT_EQ(prompt_->texts(), QStringList{"Favor informar quantidade maior que zero(0)."});
    EXPECT_EQ(foco.last().at(0).toString(), "quantidade_atacado");

    prompt_->clear();
    c.registro().setValor("quantidade_atacado", 10);
    // The quantity now passes, so the save stops at the next check, the wholesale price.
    EXPECT_EQ(c.Salva(), CadastroProduto::ResultadoSalva::Recusado);
    EXPECT_EQ(prompt_->texts(), QStringList{"Favor informar valor atacado maior que zero(0)."});
    EXPECT_EQ(foco.last().at(0).toString(), "valor_atacado");

    c.registro().setValor("valor_atacado", 4.5);
    ASSERT_EQ(c.Salva(), CadastroProduto::ResultadoSalva::Gravado);
    EXPECT_EQ(texto("select concat_ws('|', b_venda_atacado, quantidade_atacado, valor_atacado) from materiais"),
              "t|10|4.5");

    c.Editar();
    // Unticking resets the quantity too, so the row ends with 0 instead of the 10 saved before,
    // and neither wholesale check stops the save.
    c.registro().setValor("b_venda_atacado", false);
    ASSERT_EQ(c.Salva(), CadastroProduto::ResultadoSalva::Gravado);
    EXPECT_EQ(texto("select concat_ws('|', b_venda_atacado, quantidade_atacado) from materiais"), "f|0");
}

TEST_F(CadastroProdutoTeste, AnEditIsStampedAndCancelRereadsTheRow)
{
    produto(1, "P1", "PIZZA");
    CadastroProduto c;
    c.abre(1);
    c.Editar();
    c.registro().setValor("mat_003", "PIZZA GRANDE");
    // The new description had not been saved, so going back to PIZZA means that the values come
    // from the row again.
    c.Cancelar();
    EXPECT_EQ(c.registro().texto("mat_003"), "PIZZA");
    EXPECT_EQ(c.registro().estado(), EstadoRegistro::Navegando);

    c.Editar();
    c.registro().setValor("mat_003", "PIZZA GRANDE");
    ASSERT_EQ(c.Salva(), CadastroProduto::ResultadoSalva::Gravado);
    // An edit fills the second user and date pair and leaves the registration stamp to the insert.
    EXPECT_EQ(texto("select concat_ws('|', mat_003, usu_001_2, dat_001_2 is not null) from materiais"),
              "PIZZA GRANDE|7|t");
}

TEST_F(CadastroProdutoTeste, DeleteRemovesAnUnusedProductOrOffersToInactivateAUsedOne)
{
    produto(1, "P1", "PIZZA");
    produto(2, "P2", "SUCO");
    // Product 1 has just a composition line and a zero balance, which go away with it. Product 2
    // has a stock movement, and that history is what keeps it from being deleted.
    execSql("insert into composicao (id_composicao, id_empresa, descricao, valor_custo) values (1, 1, 'FARINHA', 2);"
            "insert into materiais_composicao values (1, 1, 1, 0.3);"
            "insert into setor_estoque_material values (1, 1, 1, 0);"
            "insert into movimentoestoque (id_empresa, id_material, quantidade, tipo_movimento, data) "
            "  values (1, 2, 1, 'E', localtimestamp)");
    CadastroProduto c;
    c.abre(1);
    prompt_->answer(PromptAnswer::Nao);
    c.Excluir();
    EXPECT_EQ(c.registro().estado(), EstadoRegistro::Fechado);  // "No" closes the record all the same
    EXPECT_EQ(inteiro("select count(*) from materiais where mat_001 = 1"), 1);

    // The refusal closed the record, so it has to be opened again before Excluir can be tried with
    // a yes.
    c.abre(1);
    prompt_->answer(PromptAnswer::Sim);
    c.Excluir();
    EXPECT_EQ(inteiro("select count(*) from materiais where mat_001 = 1"), 0);
    EXPECT_EQ(inteiro("select count(*) from materiais_composicao"), 0);
    EXPECT_EQ(inteiro("select count(*) from setor_estoque_material where id_material = 1"), 0);

    prompt_->clear();
    c.abre(2);
    // Two answers are queued because two questions follow: the first confirms the deletion, and
    // the second, shown with the error icon once the deletion has failed, accepts making the
    // product inactive.
    prompt_->answer(PromptAnswer::Sim);
    prompt_->answer(PromptAnswer::Sim);
    c.Excluir();
    ASSERT_EQ(prompt_->calls().size(), 2);
    EXPECT_EQ(prompt_->calls()[1].icon, PromptIcon::Erro);
    // The row survives with situation 3, inactive, instead of being removed.
    EXPECT_EQ(inteiro("select sit_001 from materiais where mat_001 = 2"), 3);
    EXPECT_EQ(c.registro().estado(), EstadoRegistro::Fechado);
}

TEST_F(CadastroProdutoTeste, TheStatusBoxAsksBeforeInactivating)
{
    produto(1, "P1", "PIZZA");
    CadastroProduto c;
    c.abre(1);
    // The result is the state the status box should show, true for active. A request that is not
    // carried out therefore gives true here, although false was asked for.
    EXPECT_TRUE(c.AlteraSituacao(false));  // browse state: nothing changes
    c.Editar();
    prompt_->answer(PromptAnswer::Nao);
    EXPECT_TRUE(c.AlteraSituacao(false));
    prompt_->answer(PromptAnswer::Sim);
    // With the yes the request takes effect, so the returned state and the caption both turn
    // inactive.
    EXPECT_FALSE(c.AlteraSituacao(false));
    EXPECT_EQ(c.legendaSituacao(), "Produto Inativo");
    EXPECT_EQ(prompt_->calls().value(1).text,
              "Deseja realmente inativar o produto? Se inativar não será possível fazer venda nesse produto.");
    EXPECT_TRUE(c.AlteraSituacao(true));
    EXPECT_EQ(c.legendaSituacao(), "Produto Ativo");
}

TEST_F(CadastroProdutoTeste, NcmMustBeInTheTaxTableAndBringsItsCest)
{
    // The two NCM codes separate the cases: 22021000 has two CEST rows and 19059090 has none.
    execSql("insert into ibpt (ncm, descricao) values ('22021000', 'REFRIGERANTES'), ('19059090', 'PAES');"
            "insert into cest values ('0300700', '22021000', 'REFRIGERANTE'), ('0300800', '22021000', 'OUTRO')");
    produto(1, "P1", "PIZZA");
    // An old CEST is stored so that the test can tell whether a failed lookup clears it or leaves
    // it.
    execSql("update materiais set cest = '1234567' where mat_001 = 1");
    CadastroProduto c;
    c.abre(1);
    c.Editar();
    // A code missing from the tax table is removed from the record after the warning, so it cannot
    // be saved.
    c.registro().setValor("ncm", "99999999");
    EXPECT_EQ(prompt_->texts(), QStringList{"NCM não encontrado!"});
    EXPECT_EQ(prompt_->calls().value(0).icon, PromptIcon::Aviso);
    EXPECT_TRUE(c.registro().valor("ncm").isNull());

    prompt_->clear();
    // This NCM is valid, so it is accepted; there is a warning that no CEST belongs to it, and the
    // old 1234567 stays.
    c.registro().setValor("ncm", "19059090");
    EXPECT_EQ(prompt_->texts(), QStringList{"CEST para o NCM informado não encontrada(o)!"});
    EXPECT_EQ(c.registro().texto("cest"), "1234567");

    prompt_->clear();
    c.registro().setValor("ncm", "22021000");
    EXPECT_TRUE(prompt_->calls().isEmpty());
    // Two CEST codes fit this NCM; 0300700 is taken without asking and replaces the old one.
    EXPECT_EQ(c.registro().texto("cest"), "0300700");
}

TEST_F(CadastroProdutoTeste, SupplierAndSectorLookups)
{
    // Supplier 5 is active and 6 inactive. The balance row gives product 1 a stock of 7.5 in
    // sector 2.
    execSql("insert into fornecedor (id_fornecedor, id_empresa, nome_fantasia, id_situacao) values "
            "  (5, 1, 'DISTRIBUIDORA', 4), (6, 1, 'INATIVA', 3);"
            "insert into setor_estoque_material values (1, 2, 1, 7.5)");
    produto(1, "P1", "PIZZA");
    CadastroProduto c;
    c.abre(1);
    c.Editar();
    c.registro().setValor("id_fornecedor", 5);
    EXPECT_EQ(c.registro().texto("nome_fantasia"), "DISTRIBUIDORA");
    // An inactive supplier is treated as not found. The name of supplier 5 has to go together with
    // the number, or the record would show a name without its supplier.
    c.registro().setValor("id_fornecedor", 6);
    EXPECT_EQ(prompt_->texts(), QStringList{"Fornecedor não encontrada(o)!"});
    EXPECT_TRUE(c.registro().valor("id_fornecedor").isNull());
    EXPECT_TRUE(c.registro().valor("nome_fantasia").isNull());

    // The stock shown belongs to the chosen sector and is looked up again when the sector changes:
    // 7.5 in sector 2, then 0 in sector 1.
    c.registro().setValor("id_setor", 2);
    EXPECT_DOUBLE_EQ(c.registro().numero("estoque"), 7.5);
    c.registro().setValor("id_setor", 1);
    EXPECT_DOUBLE_EQ(c.registro().numero("estoque"), 0);
}

TEST_F(CadastroProdutoTeste, SizeNamesAreTheCompanysAndSavedWithAnEditedProduct)
{
    produto(1, "P1", "PIZZA");
    CadastroProduto c;
    c.abre(1);
    // The company has no size names stored yet, so there is nothing to offer until the save below
    // creates them.
    EXPECT_TRUE(c.tamanhos.isEmpty());
    c.Editar();
    c.setNomeTamanho("tamanho_p", "BROTO");
    c.setNomeTamanho("tamanho_gg", "FAMÍLIA");
    // Connected after the names are set, so the single signal counted comes from the save.
    QSignalSpy reconstruido(&c, &CadastroProduto::tamanhosAlterados);
    ASSERT_EQ(c.Salva(), CadastroProduto::ResultadoSalva::Gravado);
    EXPECT_EQ(reconstruido.count(), 1);
    // The middle size was never named, and concat_ws skips its null, so the two names appear side
    // by side.
    EXPECT_EQ(texto("select concat_ws('|', id_empresa, tamanho_p, tamanho_m, tamanho_gg) from desc_tamanho_material"),
              "1|BROTO|FAMÍLIA");
    // All five sizes are listed although two were named. The check is an ASSERT because positions
    // 0 and 3 are read next.
    ASSERT_EQ(c.tamanhos.size(), 5);
    EXPECT_EQ(c.tamanhos[0].texto, "BROTO");
    EXPECT_EQ(c.tamanhos[3].codigo.toString(), "GG");

    c.Novo();  // a new product does not edit the company's names
    // The call has no effect during an insert, so the name saved earlier, BROTO, is still
    // returned.
    c.setNomeTamanho("tamanho_p", "PEQUENA");
    EXPECT_EQ(c.nomesTamanho().value("tamanho_p").toString(), "BROTO");
}

// The captions another form renamed while this one was open stay renamed: a save writes the
// captions changed here, and only those.
TEST_F(CadastroProdutoTeste, ASaveWritesOnlyTheSizeNamesChangedHere)
{
    produto(1, "P1", "PIZZA");
    execSql("insert into desc_tamanho_material (id_empresa, tamanho_p, tamanho_m, tamanho_g, tamanho_gg, tamanho_extra) "
            "values (1, 'P', 'M', 'G', 'GG', 'EXTRA')");
    CadastroProduto c;
    c.abre(1);
    c.Editar();
    c.setNomeTamanho("tamanho_m", "MÉDIA");
    // Plays the other form, after this object has read the names. Writing the whole row back would
    // restore P and EXTRA; the expected text keeps both changes beside the MÉDIA set here.
    execSql("update desc_tamanho_material set tamanho_p = 'BROTO', tamanho_extra = 'FAMÍLIA' where id_empresa = 1");
    ASSERT_EQ(c.Salva(), CadastroProduto::ResultadoSalva::Gravado);
    EXPECT_EQ(texto("select concat_ws('|', tamanho_p, tamanho_m, tamanho_g, tamanho_gg, tamanho_extra) "
                    "from desc_tamanho_material"),
              "BROTO|MÉDIA|G|GG|FAMÍLIA");
    // nothing changed: nothing written over the others' captions
    execSql("update desc_tamanho_material set tamanho_m = 'MEDIA' where id_empresa = 1");
    // The earlier rename must no longer count as pending after its save, or this second save would
    // write MÉDIA over the MEDIA stored meanwhile.
    c.Editar();
    c.Salva();
    EXPECT_EQ(texto("select tamanho_m from desc_tamanho_material"), "MEDIA");
}

}  // namespace
}  // namespace qvx::cadastros
