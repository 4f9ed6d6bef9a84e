// The reports and charts built on the sales that moved in cash sessions count each sale once:
// a table paid partly before and partly after a shift change (an advance posts a cash line
// with the sale's id in the first session) is sold once, with its items and its surcharge,
// whatever number of sessions it moved in. Every figure is compared with SQL over the live
// items and the surcharges of the closed sales of the period, written here by hand.

#include <gtest/gtest.h>

#include "backoffice/relatorios/relatorios_clientes.h"
#include "backoffice/relatorios/relatorios_vendas.h"
#include "shell/rec_proj.h"
#include "support/dados_negocio.h"
#include "support/test_database.h"

namespace qvx::backoffice {
namespace {

// March 2024, company 1, sessions 1 (the 10th, 08:00) and 2 (the 10th, 18:00, after the shift
// change):
//   sale 1  table, advance of 20,00 in session 1 and the rest in session 2: 2 × 10,00 + 20,00,
//           a cancelled item of 15,00, surcharge 10,00 of which cover 2,00, waiter ZE
//   sale 2  counter, session 2 only: 3 × 10,00, surcharge 4,00
//   sale 3  table, cancelled, moved in session 1: 20,00, surcharge 5,00
//   sale 4  counter, closed in April (session 2): outside the period
// Company 2 holds the same keys, both sales in one session, with amounts of 777,77.
class RelatoriosVendaUnica : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        test::empresasLimpas();
        test::execSql(QStringLiteral(
            "insert into usuarios (usu_001, usu_002) values (101, 'GARCOM ZE')"
            "  on conflict (usu_001) do update set usu_002 = excluded.usu_002;"
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN'), (1, 2, 'UNIDADE', 'UN');"
            "insert into categoria (cat_001, emp_001, cat_002) values (1, 1, 'GERAL'), (1, 2, 'OUTRA');"
            "insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, mat_012, cat_001, uni_001, id_setor) values"
            "  (1, 1, 'CHOPP', '001', 10.00, 4.00, 1, 1, 1), (2, 1, 'PICANHA', '002', 20.00, 9.00, 1, 1, 1),"
            "  (1, 2, 'OUTRO CHOPP', '001', 777.77, 1, 1, 1, 1), (2, 2, 'OUTRA PICANHA', '002', 777.77, 1, 1, 1, 1);"
            "insert into caixa (id_caixa, id_empresa, data_abertura, id_usuario) values"
            "  (1, 1, '2024-03-10 08:00', 101), (2, 1, '2024-03-10 18:00', 101), (1, 2, '2024-03-10 08:00', 101);"
            "insert into venda (ven_001, emp_001, ven_029, ven_024, sit_001, ven_004, ven_008, ven_009, valor_couvert_m) values"
            "  (1, 1, 1, 'M', 1, '2024-03-10 12:00', 10.00, 50.00, 2.00),"
            "  (2, 1, 2, 'B', 1, '2024-03-10 19:00', 4.00, 34.00, null),"
            "  (3, 1, 3, 'M', 2, '2024-03-10 13:00', 5.00, 25.00, null),"
            "  (4, 1, 4, 'B', 1, '2024-04-02 10:00', 0, 10.00, null),"
            "  (1, 2, 1, 'M', 1, '2024-03-10 12:00', 777.77, 777.77, null),"
            "  (2, 2, 2, 'B', 1, '2024-03-10 19:00', 777.77, 777.77, null);"
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001, gar_001) values"
            "  (1, 1, 1, 1, 2, 10.00, 20.00, 4, 101), (1, 1, 2, 2, 1, 20.00, 20.00, 4, 101),"
            "  (1, 1, 3, 2, 1, 15.00, 15.00, 2, 101),"
            "  (1, 2, 1, 1, 3, 10.00, 30.00, 4, null),"
            "  (1, 3, 1, 2, 1, 20.00, 20.00, 4, 101),"
            "  (1, 4, 1, 1, 1, 10.00, 10.00, 4, null),"
            "  (2, 1, 1, 1, 1, 777.77, 777.77, 4, 101), (2, 2, 1, 2, 1, 777.77, 777.77, 4, null);"
            "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, data, id_formapgto, id_venda,"
            "  classificacao, antecipado) values"
            "  (1, 1, 1, 'E', 20.00, '2024-03-10 14:00', null, 1, 'V', true),"
            "  (1, 1, 2, 'E', 25.00, '2024-03-10 13:30', null, 3, 'V', false),"
            "  (2, 1, 1, 'E', 30.00, '2024-03-10 20:00', null, 1, 'V', false),"
            "  (2, 1, 2, 'E', 34.00, '2024-03-10 19:30', null, 2, 'V', false),"
            "  (2, 1, 3, 'E', 10.00, '2024-04-02 10:30', null, 4, 'V', false),"
            "  (1, 2, 1, 'E', 777.77, '2024-03-10 12:30', null, 1, 'V', false),"
            "  (1, 2, 2, 'E', 777.77, '2024-03-10 19:30', null, 2, 'V', false);"));
    }
    void SetUp() override { RecProj.iEmp = 1; }

    static FiltroRelatorioVendas marco()
    {
        FiltroRelatorioVendas f;
        f.inicio = QDate(2024, 3, 1);
        f.fim = QDate(2024, 3, 31);
        return f;
    }
    // "mat_004 quantity value" of every product, as the hand-written SQL and a report give them.
    static QStringList porProduto(const db::Result& r, const char* quantidade, const char* valor)
    {
        QStringList linhas;
        for (int l = 0; l < r.rowCount(); ++l)
            linhas << QStringLiteral("%1 %2 %3")
                          .arg(r.text(l, r.columnIndex(QStringLiteral("mat_004"))))
                          .arg(r.value(l, r.columnIndex(QLatin1String(quantidade))).toDouble(), 0, 'f', 2)
                          .arg(r.value(l, r.columnIndex(QLatin1String(valor))).toDouble(), 0, 'f', 2);
        linhas.sort();
        return linhas;
    }
    // The live items of the company's closed sales of March that moved in a session.
    static db::Result itensVendidos()
    {
        return test::testConnection().exec(QStringLiteral(
            "select m.mat_004, sum(vi.ite_002) as qtd, sum(vi.ite_005) as vlr from vendaitem vi"
            "  join venda v on v.ven_001 = vi.ven_001 and v.emp_001 = vi.emp_001"
            "  join materiais m on m.mat_001 = vi.mat_001 and m.emp_001 = vi.emp_001"
            " where v.emp_001 = 1 and v.sit_001 = 1 and vi.sit_001 not in (0, 1, 2, 3)"
            "   and v.ven_004 >= '2024-03-01' and v.ven_004 < '2024-04-01'"
            "   and exists (select 1 from caixaitem ci where ci.id_venda = v.ven_001 and ci.id_empresa = v.emp_001)"
            " group by m.mat_004"));
    }
    static double surcharges(const char* valor)
    {
        return test::numero(QStringLiteral(
                                "select coalesce(sum(%1), 0) from venda v where v.emp_001 = 1 and v.sit_001 = 1"
                                "  and v.ven_008 > 0 and v.ven_004 >= '2024-03-01' and v.ven_004 < '2024-04-01'"
                                "  and exists (select 1 from caixaitem ci where ci.id_venda = v.ven_001"
                                "                and ci.id_empresa = v.emp_001)")
                                .arg(QLatin1String(valor)));
    }
    static double soma(const db::Result& r, const char* coluna)
    {
        double s = 0;
        for (int l = 0; l < r.rowCount(); ++l)
            s += r.value(l, r.columnIndex(QLatin1String(coluna))).toDouble();
        return s;
    }
};

TEST_F(RelatoriosVendaUnica, productsSoldAndTheChartCountATablePaidInTwoSessionsOnce)
{
    const QStringList esperado = porProduto(itensVendidos(), "qtd", "vlr");
    ASSERT_EQ(esperado.size(), 2);
    EXPECT_EQ(porProduto(ConsultaRelatorioVendas(0, marco()), "qtdevenda", "vlrvenda"), esperado);

    FiltroGraficoVendas g;
    g.inicio = marco().inicio;
    g.fim = marco().fim;
    const db::Result quantidades = ConsultaGraficoVendas(GraficoVendas::MaisVendidos, g);
    g.porValor = true;
    const db::Result valores = ConsultaGraficoVendas(GraficoVendas::MaisVendidos, g);
    const db::Result esperados = itensVendidos();
    EXPECT_DOUBLE_EQ(soma(quantidades, "qtdevenda"), soma(esperados, "qtd"));
    EXPECT_DOUBLE_EQ(soma(valores, "qtdevenda"), soma(esperados, "vlr"));
    EXPECT_EQ(quantidades.rowCount(), esperados.rowCount());
}

TEST_F(RelatoriosVendaUnica, surchargesAndTheSurchargeChartCountEachSaleOnceInTheSessionItLastMovedIn)
{
    const db::Result taxas = ConsultaRelatorioVendas(4, marco());
    EXPECT_DOUBLE_EQ(soma(taxas, "total_acrescimo_venda"),
                     surcharges("v.ven_008 - coalesce(v.valor_couvert_f, 0) - coalesce(v.valor_couvert_m, 0)"));
    EXPECT_DOUBLE_EQ(soma(taxas, "total_venda"), surcharges("v.ven_009"));
    EXPECT_DOUBLE_EQ(soma(taxas, "qtd_venda"), surcharges("1"));
    EXPECT_DOUBLE_EQ(soma(ConsultaRelatorioVendas(5, marco()), "total_acrescimo_venda"),
                     surcharges("coalesce(v.valor_couvert_f, 0) + coalesce(v.valor_couvert_m, 0)"));

    FiltroGraficoVendas g;
    g.inicio = marco().inicio;
    g.fim = marco().fim;
    g.porValor = true;
    EXPECT_DOUBLE_EQ(soma(ConsultaGraficoVendas(GraficoVendas::Taxas, g), "qtdevenda"), surcharges("v.ven_008"));
    g.porValor = false;
    EXPECT_DOUBLE_EQ(soma(ConsultaGraficoVendas(GraficoVendas::Taxas, g), "qtdevenda"), surcharges("1"));
}

TEST_F(RelatoriosVendaUnica, theCancelledProductsAndTheCashFlowCountTheTableOnceToo)
{
    // the cancelled item of the table and the cancelled sale, each once
    const db::Result cancelados = ConsultaRelatorioVendas(2, marco());
    EXPECT_DOUBLE_EQ(soma(cancelados, "vlrvenda"),
                     test::numero(QStringLiteral(
                         "select sum(vi.ite_005) from vendaitem vi join venda v on v.ven_001 = vi.ven_001"
                         "  and v.emp_001 = vi.emp_001 where v.emp_001 = 1 and v.ven_004 < '2024-04-01'"
                         "  and (v.sit_001 = 2 or vi.sit_001 = 2)")));
    // the table's surcharge in the session of its closing only
    const db::Result fluxo = ConsultaRelatorioVendas(27, marco());
    EXPECT_DOUBLE_EQ(soma(fluxo, "acrescimo_venda") + soma(fluxo, "valor_couvert"), surcharges("v.ven_008"));
    ASSERT_EQ(fluxo.rowCount(), 2);
    EXPECT_DOUBLE_EQ(fluxo.value(0, fluxo.columnIndex(QStringLiteral("acrescimo_venda"))).toDouble(), 0.0);
}

}  // namespace
}  // namespace qvx::backoffice
