/*
 * Checks the monthly quantities behind a product's sales chart against a small set of sales, cash
 * sessions and cash entries. A sale counts in the month its cash session was opened, and the data
 * puts one case beside each rule: too old, paid twice, unpaid, inactive, another product and
 * another company.
 */
#include "registers/produtos/cadastros_fixture.h"
#include "registers/produtos/grafico_vendas.h"

namespace qvx::cadastros {
namespace {

using test::execSql;

class GraficoVendas : public test::CadastrosProduto {};

TEST_F(GraficoVendas, QuantitySoldPerMonthOfTheCashSessionOverTheLastYear)
{
    // The period counts back from the server's date, so the expected months hold only with the
    // clock set to this day.
    const test::RelogioServidor relogio(QDateTime(QDate(2026, 12, 14), QTime(15, 0)));
    produto(1, "P1", "PIZZA");
    produto(2, "P2", "SUCO");
    // Company 2 reuses product 1, sale 1 and session 1, so a join that left out the company would
    // bring its figures in.
    execSql("insert into materiais (mat_001, emp_001) values (1, 2);"
            "insert into caixa (id_caixa, id_empresa, data_abertura) values "
            "  (1, 1, '2025-11-30 20:00'), (2, 1, '2025-12-01 08:00'), (3, 1, '2026-01-10 08:00'), "
            "  (4, 1, '2026-12-14 08:00'), (1, 2, '2026-12-14 08:00');"
            "insert into venda (ven_001, emp_001, ven_024) values (1, 1, 'P'), (2, 1, 'P'), (3, 1, 'P'), "
            "  (4, 1, 'P'), (5, 1, 'P'), (6, 1, 'P'), (1, 2, 'P');"
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, sit_001) values "
            "  (1, 1, 1, 1, 5, 4),"                        // session before the year: left out
            "  (1, 2, 1, 1, 2, 4), (1, 2, 2, 1, 1.5, 4), (1, 2, 3, 2, 9, 4), (1, 2, 4, 1, 7, 2),"
            "  (1, 3, 1, 1, 3, 4),"                        // paid in two lines of one session: once
            "  (1, 4, 1, 1, 1, 4),"                        // no cash entry: not counted
            "  (1, 5, 1, 1, 4, 4),"
            "  (1, 6, 1, 1, 8, 3),"                        // inactive item
            "  (2, 1, 1, 1, 50, 4);"                       // another company
            "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, id_venda) values "
            "  (1, 1, 1, 'E', 10, 1), (2, 1, 1, 'E', 10, 2), (3, 1, 1, 'E', 5, 3), (3, 1, 2, 'E', 5, 3), "
            "  (4, 1, 1, 'E', 10, 5), (4, 1, 2, 'E', 10, 6), (4, 1, 3, 'E', 10, null), (1, 2, 1, 'E', 10, 1)");

    const QList<VendaMes> meses = VendasPorMes(1);
    QStringList fatias;
    for (const VendaMes& m : meses)
        fatias.append(m.mes + QLatin1Char('=') + QString::number(m.quantidade));
    // December 2025 is 2 + 1.5; product 2's 9 and the status 2 item's 7 stay out. December 2026 is
    // sale 5 alone. The months come in the order of their text, so 01/2026 precedes 12/2025.
    EXPECT_EQ(fatias, QStringList({"01/2026=3", "12/2025=3.5", "12/2026=4"}));
    EXPECT_TRUE(VendasPorMes(99).isEmpty());  // never sold: an empty chart
}

}  // namespace
}  // namespace qvx::cadastros
