// The restaurant's records: the state the table map derives, the sale total the server
// stores, new items in production, and the shares of a fractional item adding up.

#include "restaurant/itens/preco_item_fracionado.h"
#include "restaurante_fixture.h"
#include "sales/venda.h"
#include "sales/venda_item.h"
#include "shell/situacao_restaurante.h"

namespace qvx {
namespace {

using test::execSql;
using test::numero;
using test::texto;

// Checks the values that sale records end up with, by inserting sales with plain SQL, calling the
// program's helpers or the database's own functions, and reading the columns back. Much of it is
// compared as text, so that the number of decimals counts too. The class adds nothing to the
// shared fixture, whose menu and company 1 the inserted sales rely on; each test brings its own
// sales.
class RegistrosRestaurante : public teste::Restaurante {};

TEST_F(RegistrosRestaurante, OnlyAClosedSaleAwaitingCleaningShowsState15)
{
    // The rows pair states with the ven_015 flag. Sales 3, 4 and 5 carry the flag without being
    // closed, and sale 2 is closed without it, so neither condition alone is enough for 15.
    execSql(QStringLiteral(
        "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_015) values "
        "  (1, 1, 'M', 1, 1), (2, 1, 'M', 1, 0), (3, 1, 'M', 8, 1), (4, 1, 'C', 21, 1), (5, 1, 'C', 2, 1),"
        "  (6, 1, 'M', 8, 0)"));
    const db::Result r = test::testConnection().exec(
        QStringLiteral("select ven_001, sit_001, ven_015 from venda where emp_001 = 1 order by ven_001"));
    QStringList mostrados;
    for (int row = 0; row < r.rowCount(); ++row)
        mostrados << r.text(row, 0) + ":" + QString::number(SituacaoMapa(r.value(row, 1).toInt(), r.value(row, 2).toInt()));
    EXPECT_EQ(mostrados, (QStringList{"1:15", "2:1", "3:8", "4:21", "5:2", "6:8"}));
    EXPECT_EQ(texto(QStringLiteral("select count(*) from venda where sit_001 = 15")), QStringLiteral("0"))
        << "15 is never stored";
    EXPECT_EQ(TextoSituacao(kSituacaoAguardandoLimpeza), QStringLiteral("AG. LIMPEZA"));
}

TEST_F(RegistrosRestaurante, TheServerStoresTheTotalOfTheLiveItemsWithSurchargeLessDiscount)
{
    // Both companies have a sale number 1, and the cancelled item (state 2) must stay out of the
    // sum.
    execSql(QStringLiteral(
        "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_008, ven_007) values (1, 1, 'M', 8, 1.00, 0.50),"
        "  (1, 2, 'M', 8, 0, 0);"
        "insert into materiais (mat_001, emp_001, mat_003) values (1, 2, 'DA OUTRA');"
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) values "
        "  (1, 1, 1, 1, 1, 10.00, 10.00, 4), (1, 1, 2, 2, 1, 5.50, 5.50, 4), (1, 1, 3, 3, 1, 3.00, 3.00, 2),"
        "  (2, 1, 1, 1, 1, 99.00, 99.00, 4)"));
    // The live items give 10.00 + 5.50 = 15.50; adding 1.00 and taking off 0.50 makes 16.00.
    // Counting the cancelled item would give 19.00.
    execSql(QStringLiteral("select fn_calcula_total_venda(1, 1)"));
    EXPECT_DOUBLE_EQ(numero(QStringLiteral("select ven_009 from venda where ven_001 = 1 and emp_001 = 1")), 16.00);

    // Clearing the stored total makes sure that the next 16.00 comes from AtualizaTotalVenda and
    // is not left over from the call above.
    execSql(QStringLiteral("update venda set ven_009 = 0 where emp_001 = 1"));
    EXPECT_DOUBLE_EQ(AtualizaTotalVenda(1), 16.00);
    EXPECT_DOUBLE_EQ(numero(QStringLiteral("select ven_009 from venda where ven_001 = 1 and emp_001 = 1")), 16.00);
    EXPECT_DOUBLE_EQ(numero(QStringLiteral("select ven_009 from venda where ven_001 = 1 and emp_001 = 2")), 0.0)
        << "another company's sale of the same number";
}

TEST_F(RegistrosRestaurante, ANewItemIsInProduction)
{
    execSql(QStringLiteral("insert into venda (ven_001, emp_001, ven_024, sit_001) values (1, 1, 'M', 8)"));
    // The production mark is not set here, so the stored true comes from the insert itself.
    NovoItemVenda item;
    item.id_venda = 1;
    item.mat_001 = 1;
    item.quantidade = 1;
    item.valor_unitario = item.valor_total = 30;
    InsereItemVenda(item);
    EXPECT_EQ(texto(QStringLiteral("select b_producao::text from vendaitem where ven_001 = 1")), QStringLiteral("true"));
}

TEST_F(RegistrosRestaurante, ThreeStoredSharesOfTheHighestPriceMakeTheWholePrice)
{
    execSql(QStringLiteral("insert into venda (ven_001, emp_001, ven_024, sit_001) values (1, 1, 'M', 8)"));
    QList<ParteItemFracionado> partes(3);
    const int produtos[] = {1, 2, 9};
    for (int k = 0; k < 3; ++k) {
        partes[k].id_material = produtos[k];
        // The reference prices are 10.00, 9.00 and 8.00, so a part that kept its own price would
        // show in the result.
        partes[k].valor_unit_ref = 10.00 - k;  // the dearest is 10.00
    }
    // With these options every part takes the dearest price, and the quantities are split so that
    // they add up to one whole.
    restaurante::RecalculaItemFracionado(partes, {}, {}, {true, false});
    for (const ParteItemFracionado& p : partes) {
        NovoItemVenda item;
        item.id_venda = 1;
        item.mat_001 = p.id_material;
        item.quantidade = p.quantidade;
        item.valor_unitario = p.valor_unit;
        item.valor_total = p.valor_fracionado;
        // The shared group number ties the three rows together as one fractional item.
        item.item_fracionado = 1;
        InsereItemVenda(item);
    }
    // Three shares of 0.333 would come to 9.99. The last part takes 0.334, so 3.33 + 3.33 + 3.34
    // gives 10.00.
    EXPECT_DOUBLE_EQ(AtualizaTotalVenda(1), 10.00);
    // the shares as the quantity column keeps them, each line its document's (0,333 x 10,00)
    EXPECT_EQ(texto(QStringLiteral("select string_agg(ite_002 || ' x ' || ite_003 || ' = ' || ite_005, ' | ' "
                                   "order by ite_001) from vendaitem")),
              QStringLiteral("0.333 x 10.00 = 3.3300 | 0.333 x 10.00 = 3.3300 | 0.334 x 10.00 = 3.3400"));
}

TEST_F(RegistrosRestaurante, CentsRoundExactHalvesToEvenAndKeepTwoDecimals)
{
    // 15.025 goes down to 15.02 and 15.035 up to 15.04, each to the even cent, while 15.0251 is
    // past the half and goes up. PostgreSQL's own round() on numeric moves halves away from zero
    // and would give 15.03 for the first.
    EXPECT_EQ(texto(QStringLiteral("select concat_ws(' ', fn_arredonda_centavos(15.025), fn_arredonda_centavos(15.035), "
                                   "fn_arredonda_centavos(-15.025), fn_arredonda_centavos(15.0251), "
                                   "fn_arredonda_centavos(15.0000))")),
              QStringLiteral("15.02 15.04 -15.02 15.03 15.00"));
}

TEST_F(RegistrosRestaurante, TheAddOnTextListsTheItemsAddOns)
{
    // The add-ons are inserted as 2 and then 1, yet the text starts with BACON, so it does not
    // follow the order of insertion.
    execSql(QStringLiteral(
        "insert into venda (ven_001, emp_001, ven_024, sit_001) values (1, 1, 'M', 8);"
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003) values (1, 1, 1, 1, 1, 30),"
        "  (1, 1, 2, 2, 1, 20);"
        "insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional) values (1, 1, 1, 2),"
        "  (1, 1, 1, 1)"));
    EXPECT_EQ(texto(QStringLiteral("select fn_string_opcionais(1, 1, 1, false)")), QStringLiteral("BACON, CATUPIRY"));
    // The last argument adds each add-on's price, written with a decimal comma.
    EXPECT_EQ(texto(QStringLiteral("select fn_string_opcionais(1, 1, 1, true)")),
              QStringLiteral("BACON R$ 3,00, CATUPIRY R$ 2,50"));
    EXPECT_EQ(texto(QStringLiteral("select fn_string_opcionais(1, 2, 1, false)")), QString());
}

}  // namespace
}  // namespace qvx
