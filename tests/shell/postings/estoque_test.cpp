/*
 * Posts stock movements through InserirMovimentoProduto and checks the movement rows, the balance
 * per sector and the cost, price and margin that an entry may change. A movement concerns a
 * product, or an ingredient when its item type says so, and a product's movement can also be
 * exploded into its recipe. The fixture's helpers build the movement and read a balance or a
 * product column back. The last tests check that a posting is all or nothing, both alone and
 * inside a caller's transaction.
 */
#include <gtest/gtest.h>

#include "shell/funcao_db.h"
#include "shell/postings/custo_material.h"
#include "shell/postings/movimento_produto.h"
#include "shell/rec_proj.h"
#include "support/dados_negocio.h"
#include "support/test_database.h"

namespace qvx {
namespace {

using test::execSql;
using test::inteiro;
using test::numero;
using test::texto;

class Estoque : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::testConnection();
        test::empresasLimpas();
        // A pizza (sold at 40, cost 5) made of 0.2 kg of flour (sector 5) and 1 box (sector 6).
        execSql(QStringLiteral(
            "insert into materiais (mat_001, emp_001, mat_003, mat_006, mat_008, mat_012, mat_018, id_setor) values "
            "  (1, 1, 'PIZZA', 0, 40, 5, 0, 2), (2, 1, 'REFRIGERANTE', 0, 10, 0, 0, 1), (1, 2, 'OUTRA', 0, 1, 1, 0, 1);"
            "insert into composicao (id_composicao, id_empresa, valor_custo, rendimento, id_setor) values "
            "  (10, 1, 4.00, 100, 5), (11, 1, 1.50, 100, 6);"
            "insert into materiais_composicao values (1, 1, 10, 0.200), (1, 1, 11, 1.000);"));
    }

    // The sum over no rows is null and is read as 0, so this cannot tell a missing balance from an
    // empty one. Tests that care count the rows as well.
    static double saldoProduto(int produto, int setor)
    {
        return numero(QStringLiteral("select coalesce(sum(quantidade), 0) from setor_estoque_material "
                                     "where id_material = :p and id_setor = :s and id_empresa = 1"),
                      {{"p", produto}, {"s", setor}});
    }
    static double saldoIngrediente(int ingrediente, int setor)
    {
        return numero(QStringLiteral("select coalesce(sum(quantidade), 0) from setor_estoque_composicao "
                                     "where id_composicao = :i and id_setor = :s and id_empresa = 1"),
                      {{"i", ingrediente}, {"s", setor}});
    }
    // Sector 0 is the default and stands for no sector. Fields not set here keep the struct's
    // defaults, so a test shows just what it depends on.
    static MovimentoProduto movimento(const char* tipo, int produto, double quantidade, int setor = 0)
    {
        MovimentoProduto m;
        m.id_produto = produto;
        m.quantidade = quantidade;
        m.tipo_mov = QString::fromLatin1(tipo);
        m.id_setor_movimento = setor;
        return m;
    }
    // Lower case on purpose: the rows are expected to hold "S", so these postings also show that
    // the code is put in upper case.
    static MovimentoProduto saida(int produto, double quantidade, int setor) { return movimento("s", produto, quantidade, setor); }
    // The item type "c" makes id_produto the number of an ingredient instead of a product.
    static MovimentoProduto entradaIngrediente(int ingrediente, double quantidade, double custo)
    {
        MovimentoProduto m = movimento("E", ingrediente, quantidade);
        m.tipo_item_mov = QStringLiteral("c");
        m.valor_custo = custo;
        return m;
    }
    // A column of a product of company 1.
    static double doProduto(const char* coluna, int produto)
    {
        // A column name cannot be bound as a parameter, so it is placed in the text, and only the
        // product number is bound.
        return numero(QStringLiteral("select %1 from materiais where mat_001 = :p and emp_001 = 1").arg(QLatin1String(coluna)),
                      {{"p", produto}});
    }
};

TEST_F(Estoque, RecipeExplosionPostsEachIngredientInItsOwnSector)
{
    // Flour starts with 10 in sector 5 while the box has no balance row, so one posting covers
    // both an update and an insert.
    execSql(QStringLiteral("insert into setor_estoque_composicao values (10, 5, 1, 10.000)"));
    // Sector 3 is not the pizza's own, which is 2: the product moves in the sector given, the
    // ingredients in theirs.
    MovimentoProduto m = saida(1, 2, 3);
    m.observacao = QStringLiteral("Venda 10");
    m.id_venda = 10;
    m.id_vendaitem = 2;
    m.movimenta_composicao = true;
    InserirMovimentoProduto(m);

    EXPECT_EQ(texto("select string_agg(concat_ws('|', id_material, tipo_movimento, quantidade::float8, id_setor, "
                    "id_venda, id_vendaitem, id_usuario, observacao), ';') from movimentoestoque"),
              "1|S|2|3|10|2|7|Venda 10");
    // Quantities are the recipe's times the 2 pizzas: 0.200 x 2 = 0.4 and 1.000 x 2 = 2. Sale,
    // item, user and observation are copied from the product's movement, but cost and price are
    // stored as 0.
    EXPECT_EQ(texto("select string_agg(concat_ws('|', id_composicao, tipo_movimento, quantidade::float8, id_setor, "
                    "id_venda, id_vendaitem, id_usuario, observacao, valor_custo::float8, valor_venda::float8), ';' "
                    "order by id_composicao) from movimento_estoque_composicao"),
              "10|S|0.4|5|10|2|7|Venda 10|0|0;11|S|2|6|10|2|7|Venda 10|0|0");
    // the ingredients carry the product's moment
    EXPECT_EQ(inteiro("select count(distinct data) from (select data from movimentoestoque "
                      "union all select data from movimento_estoque_composicao) d"),
              1);
    EXPECT_DOUBLE_EQ(saldoProduto(1, 3), -2.0);
    // 10 - 0.4 = 9.6, whereas the box goes from no row at all to -2: stock may go below zero.
    EXPECT_DOUBLE_EQ(saldoIngrediente(10, 5), 9.6);
    EXPECT_DOUBLE_EQ(saldoIngrediente(11, 6), -2.0);
    EXPECT_EQ(inteiro("select count(*) from setor_estoque_composicao"), 2);  // no balance in the product's sector
}

TEST_F(Estoque, WithoutExplosionOnlyTheProductMoves)
{
    // The pizza does have a recipe; it stays untouched because movimenta_composicao was not set.
    InserirMovimentoProduto(saida(1, 2, 3));
    EXPECT_EQ(inteiro("select count(*) from movimento_estoque_composicao"), 0);
    EXPECT_DOUBLE_EQ(saldoProduto(1, 3), -2.0);
}

TEST_F(Estoque, FirstMovementCreatesTheBalanceThenUpdatesIt)
{
    InserirMovimentoProduto(saida(2, 3, 1));
    EXPECT_DOUBLE_EQ(saldoProduto(2, 1), -3.0);
    // -3 + 5 = 2 in the same row, which the count below confirms.
    InserirMovimentoProduto(movimento("e", 2, 5, 1));
    EXPECT_DOUBLE_EQ(saldoProduto(2, 1), 2.0);
    EXPECT_EQ(inteiro("select count(*) from setor_estoque_material"), 1);
    EXPECT_EQ(texto("select string_agg(tipo_movimento, '' order by id_movimento) from movimentoestoque"), "SE");

    // any code but "E" takes from stock; sector 0 is a balance of its own, the movement says NULL
    InserirMovimentoProduto(saida(2, 1, 0));
    // Two exits of 1 make -2. The balance is kept under sector 0, while both movement rows hold a
    // null sector.
    InserirMovimentoProduto(movimento("X", 2, 1, 0));
    EXPECT_DOUBLE_EQ(saldoProduto(2, 0), -2.0);
    EXPECT_EQ(inteiro("select count(*) from movimentoestoque where id_setor is null"), 2);
}

TEST_F(Estoque, ZeroReferencesAreStoredAsNullAndUserZeroIsTheLoggedUser)
{
    MovimentoProduto m = saida(2, 1, 1);
    m.id_usuario = 0;
    m.id_setor_destino = 0;
    InserirMovimentoProduto(m);
    // The -1 can only come from a null, so a reference stored as 0 would show up as 0 and fail.
    EXPECT_EQ(texto("select concat_ws('|', id_usuario, coalesce(id_fornecedor, -1), coalesce(id_venda, -1), "
                    "coalesce(id_vendaitem, -1), coalesce(id_setor_destino, -1)) from movimentoestoque"),
              "7|-1|-1|-1|-1");

    MovimentoProduto transferencia = saida(2, 1, 1);
    transferencia.id_usuario = 9;
    transferencia.id_setor_destino = 4;
    transferencia.id_fornecedor = 3;
    InserirMovimentoProduto(transferencia);
    EXPECT_EQ(texto("select concat_ws('|', id_usuario, id_fornecedor, id_setor_destino) from movimentoestoque "
                    "where id_usuario = 9"),
              "9|3|4");
}

TEST_F(Estoque, MissingDateTakesTheServersClockAGivenOneIsKept)
{
    InserirMovimentoProduto(saida(2, 1, 1));
    // Read after the posting, from the same server clock, so the two moments may differ only by
    // the time between the statements.
    const QDateTime servidor = DataServer();
    const QDateTime gravado = test::momento("select data from movimentoestoque");
    EXPECT_LE(std::abs(gravado.secsTo(servidor)), 2);

    MovimentoProduto m = saida(2, 1, 1);
    m.data_movimento = QDateTime(QDate(2025, 3, 4), QTime(8, 9, 10));
    InserirMovimentoProduto(m);
    // The filter picks out the row with the given date; without it max would return the first
    // movement, stamped with the current time.
    EXPECT_EQ(test::momento("select max(data) filter (where data < '2026-01-01') from movimentoestoque"),
              QDateTime(QDate(2025, 3, 4), QTime(8, 9, 10)));
}

TEST_F(Estoque, ManualEntryUpdatesCostPriceAndMargin)
{
    MovimentoProduto m = movimento("E", 2, 10, 1);
    // The margin is price over cost: (10 / 8 - 1) x 100 = 25. The price itself stays at 10, since
    // no change to it was asked for.
    m.valor_custo = 8.00;
    InserirMovimentoProduto(m);
    EXPECT_DOUBLE_EQ(doProduto("mat_012", 2), 8.0);
    EXPECT_DOUBLE_EQ(doProduto("mat_018", 2), 25.0);
    EXPECT_DOUBLE_EQ(doProduto("mat_008", 2), 10.0);
    EXPECT_DOUBLE_EQ(numero("select mat_012 from materiais where mat_001 = 1 and emp_001 = 2"), 1.0);  // other company
}

TEST_F(Estoque, EntryOfASaleKeepsTheMargin)
{
    // A margin the formula cannot give here: were it recalculated from a cost of 8, it would be 25
    // and not 99.
    execSql(QStringLiteral("update materiais set mat_018 = 99 where mat_001 = 2"));
    MovimentoProduto m = movimento("E", 2, 1);
    m.id_venda = 15;
    m.valor_custo = 8.00;
    InserirMovimentoProduto(m);
    EXPECT_DOUBLE_EQ(doProduto("mat_018", 2), 99.0);
}

TEST_F(Estoque, SalePriceChangesOnlyWhenAskedAndAboveZero)
{
    // In turn: asked but zero, above zero but not asked, and both. Only the last may replace the
    // price of 10.
    struct Case {
        bool atualiza;
        double valorVenda;
        double precoFinal;
    } cases[] = {{true, 0.0, 10.0}, {false, 12.0, 10.0}, {true, 12.0, 12.0}};
    for (const Case& c : cases) {
        // The rounds share one product, so the price is put back to 10 before each.
        execSql(QStringLiteral("update materiais set mat_008 = 10 where mat_001 = 2 and emp_001 = 1"));
        MovimentoProduto m = movimento("E", 2, 1);
        m.valor_venda = c.valorVenda;
        m.atualiza_preco_venda = c.atualiza;
        InserirMovimentoProduto(m);
        EXPECT_DOUBLE_EQ(doProduto("mat_008", 2), c.precoFinal)
            << c.atualiza << " " << c.valorVenda;
        // The movement records the sale price it was given even when the product's price stays as
        // it was.
        EXPECT_DOUBLE_EQ(numero("select valor_venda from movimentoestoque order by id_movimento desc limit 1"),
                         c.valorVenda);
    }
}

TEST_F(Estoque, IngredientEntryCostFollowsTheYield)
{
    // With the switch on, the cost is divided by the yield as a percentage: 10 / 0.80 = 12.50. A
    // yield of zero or null cannot divide, so the cost is taken as given.
    struct Case {
        bool consideraRendimento;
        const char* rendimento;
        double custoFinal;
    } cases[] = {
        {true, "80", 12.50},
        {true, "0", 10.00},
        {true, "null", 10.00},
        {false, "80", 10.00},
    };
    for (const Case& c : cases) {
        // Old movements are deleted so that the cost query below finds a single row. The sector
        // balance is not reset, which is why four rounds of 5 end at 20.
        execSql(QStringLiteral("update empresas set b_considera_rendimento_entrada_composicao = %1 where emp_001 = 1;"
                               "update composicao set valor_custo = 4, rendimento = %2 where id_composicao = 10;"
                               "delete from movimento_estoque_composicao;")
                    .arg(c.consideraRendimento ? "true" : "false", c.rendimento));
        MovimentoProduto m = entradaIngrediente(10, 5, 10.00);
        m.id_setor_movimento = 5;
        InserirMovimentoProduto(m);
        EXPECT_DOUBLE_EQ(numero("select valor_custo from composicao where id_composicao = 10 and id_empresa = 1"),
                         c.custoFinal)
            << c.rendimento;
        EXPECT_DOUBLE_EQ(numero("select valor_custo from movimento_estoque_composicao"), 10.00);  // as given
    }
    EXPECT_DOUBLE_EQ(saldoIngrediente(10, 5), 20.0);
}

TEST_F(Estoque, IngredientCostUpdatesTheRecipeCostAndMarginOfItsProducts)
{
    // Flour bought at 12 makes the pizza's recipe 0.2 x 12 + 1 x 1.50 = 3.90; cost 5 + 3.90.
    execSql(QStringLiteral("update empresas set b_atualiza_custo_material_composicao = true where emp_001 = 1;"
                           "insert into materiais (mat_001, emp_001, mat_003, mat_006, mat_008, mat_012, mat_018) "
                           "values (3, 1, 'SEM PRECO', 7, 0, 0, 0);"
                           "insert into materiais_composicao values (3, 1, 10, 1.000);"));
    // The yield of this ingredient is 100, so 12.00 becomes its cost whether or not the yield is
    // considered.
    MovimentoProduto m = entradaIngrediente(10, 1, 12.00);
    InserirMovimentoProduto(m);

    EXPECT_DOUBLE_EQ(ObterCustoComposicao(1), 3.90);
    EXPECT_DOUBLE_EQ(doProduto("mat_006", 1), 3.90);
    // 40 / 8.90 does not come out even in decimals, about 349.44 percent, so the comparison allows
    // a tiny difference.
    EXPECT_NEAR(doProduto("mat_018", 1), (40 / 8.90 - 1) * 100, 1e-9);
    // a product without a price keeps its old recipe cost
    EXPECT_DOUBLE_EQ(doProduto("mat_006", 3), 7.0);
    // The soda has no recipe, which gives 0 and not an error.
    EXPECT_DOUBLE_EQ(ObterCustoComposicao(2), 0.0);

    // with the switch off the products are left alone
    execSql(QStringLiteral("update empresas set b_atualiza_custo_material_composicao = false where emp_001 = 1"));
    // Were the switch ignored, the recipe would now cost 0.2 x 20 + 1.50 = 5.50.
    m.valor_custo = 20.00;
    InserirMovimentoProduto(m);
    EXPECT_DOUBLE_EQ(doProduto("mat_006", 1), 3.90);
}

TEST_F(Estoque, MarginNeedsPriceAndCost)
{
    // With both costs at 0 there is nothing to divide by, so the old margin of 33 has to survive.
    execSql(QStringLiteral("update materiais set mat_012 = 0, mat_006 = 0, mat_018 = 33 where mat_001 = 2"));
    AtualizaMargemMaterial(2);
    EXPECT_DOUBLE_EQ(doProduto("mat_018", 2), 33.0);
    execSql(QStringLiteral("update materiais set mat_012 = 6, mat_006 = 2 where mat_001 = 2"));
    // The cost is the sum of both columns: (10 / (6 + 2) - 1) x 100 = 25.
    AtualizaMargemMaterial(2);
    EXPECT_DOUBLE_EQ(doProduto("mat_018", 2), 25.0);
    AtualizaMargemMaterial(99);  // no such product: nothing
}

TEST_F(Estoque, AFailedIngredientPostingLeavesNothing)
{
    execSql(QStringLiteral(
        "create function falha_caixa() returns trigger language plpgsql as "
        "$$ begin if new.id_composicao = 11 then raise exception 'caixa indisponível'; end if; return new; end $$;"
        "create trigger falha_caixa before insert on movimento_estoque_composicao "
        "  for each row execute function falha_caixa();"));
    MovimentoProduto m = saida(1, 2, 3);
    m.movimenta_composicao = true;
    // The trigger refuses ingredient 11 alone. The pizza's movement and the flour's are valid in
    // themselves, yet have to be undone with it.
    EXPECT_THROW(InserirMovimentoProduto(m), db::DbError);
    // Dropped before the checks so that the trigger does not outlive the test and refuse the box
    // in others.
    execSql(QStringLiteral("drop trigger falha_caixa on movimento_estoque_composicao; drop function falha_caixa();"));

    EXPECT_EQ(inteiro("select count(*) from movimentoestoque"), 0);
    EXPECT_EQ(inteiro("select count(*) from movimento_estoque_composicao"), 0);
    EXPECT_EQ(inteiro("select count(*) from setor_estoque_material"), 0);
    EXPECT_EQ(inteiro("select count(*) from setor_estoque_composicao"), 0);
}

TEST_F(Estoque, PostsInsideTheCallersTransaction)
{
    MovimentoProduto m = saida(1, 1, 3);
    m.movimenta_composicao = true;
    {
        db::Transaction chamador(test::testConnection());
        InserirMovimentoProduto(m);
        // Inside the open transaction both ingredient rows can be seen, so the zero counts
        // afterwards come from the rollback and not from a posting that never happened.
        EXPECT_EQ(inteiro("select count(*) from movimento_estoque_composicao"), 2);
    }  // the caller gave up: the posting goes with it
    EXPECT_EQ(inteiro("select count(*) from movimentoestoque"), 0);
    EXPECT_EQ(inteiro("select count(*) from setor_estoque_composicao"), 0);
    {
        db::Transaction chamador(test::testConnection());
        InserirMovimentoProduto(m);
        chamador.commit();
    }
    // One pizza takes 0.200 of flour. The result is -0.2 and not -0.4, because the first posting
    // left nothing behind.
    EXPECT_DOUBLE_EQ(saldoIngrediente(10, 5), -0.2);
}

}  // namespace
}  // namespace qvx
