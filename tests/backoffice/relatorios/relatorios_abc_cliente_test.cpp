// The sales chart, the customer reports and the ABC curves on a real database with two
// companies: the chart's rows and its pie, the history's states, items and date buttons,
// the manual account movements, the birthdays and the shares of the curves.

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QPieSeries>
#include <QPieSlice>
#include <QSpinBox>
#include <gtest/gtest.h>

#include "backoffice/relatorios/frm_grafico_vendas.h"
#include "backoffice/relatorios/frm_relatorio_historico_vendas_cliente.h"
#include "backoffice/relatorios/frm_relatorios_simples.h"
#include "backoffice/relatorios/relatorios_clientes.h"
#include "relatorios_fixture.h"
#include "shell/configuracao/grupo_opcoes.h"
#include "shell/rec_proj.h"
#include "support/dados_negocio.h"
#include "support/scripted_prompt.h"
#include "support/test_database.h"

namespace qvx::backoffice {
namespace {

using testes::CapturaRelatorios;

// The period includes both days in full: the account movement of the 31st at 23:59 is expected in
// the lists, and the one of 1 April at 00:00 is not.
const QDate kInicio(2024, 3, 1);
const QDate kFim(2024, 3, 31);

// March 2024 of company 1. Session 1 moved sale 1 (closed, the 10th, products P1 to P7 sold
// 1 to 7 units of 10,00 each, BEBIDAS P1 to P3 and LANCHES P4 to P7, paid 200,00 cash and
// 80,00 card) and sale 2 (closed, the 11th, one PIZZA in size "G", 30,00 card, customer ANA).
// Sales of ANA in other states: 3 occupied (8), 4 pre-closed (21), 5 delivery left (6),
// 6 cancelled (2). Company 2 has the same keys named "OUTRA" and 777,77.
class RelatoriosClientes : public ::testing::Test {
protected:
    // Runs once for the suite; the tests only read these rows, and nearly all their expected
    // numbers are sums over them, so a new sale or item here changes several tests.
    static void SetUpTestSuite()
    {
        test::empresasLimpas();
        RecProj.sEmp = QStringLiteral("Empresa Um");
        // The sums the tests rely on: sales 1 and 2 give 280 + 30 = 310, ANA's sales 2 to 5 give
        // 30 + 11 + 12 + 13 = 66, and sales 1 to 5 give 346. Sale 6 is cancelled and stays out of
        // them. The 777,77 of company 2 would spoil any of these sums if it leaked in.
        QString sql = QStringLiteral(
            "insert into usuarios (usu_001, usu_002) values (101, 'CAIXA ZE') on conflict (usu_001) do nothing;"
            "insert into desc_tamanho_material (id_empresa, tamanho_p, tamanho_m, tamanho_g) values"
            "  (1, 'BROTO', 'MEDIA', 'GRANDE'), (2, 'OUTRA P', 'OUTRA M', 'OUTRA G');"
            "insert into categoria (cat_001, emp_001, cat_002) values (1, 1, 'BEBIDAS'), (2, 1, 'LANCHES'), (1, 2, 'OUTRA CAT');"
            "insert into clientes (cli_001, emp_001, cli_002, data_nascimento, cli_012, saldo_atual) values"
            "  (7, 1, 'ANA', '1992-02-29', '1111', 15.00), (8, 1, 'BRUNO', '1985-02-10', null, 0),"
            "  (9, 1, 'CARLA', '1992-03-29', null, 0), (7, 2, 'OUTRA CLIENTE', '1990-02-28', null, 0);"
            "insert into formapgto (for_001, emp_001, for_002) values (1, 1, 'DINHEIRO'), (2, 1, 'CARTAO'), (1, 2, 'OUTRA FORMA');"
            "insert into caixa (id_caixa, id_empresa, data_abertura) values (1, 1, '2024-03-01 08:00'), (1, 2, '2024-03-01 08:00');"
            "insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, mat_012, mat_006, cat_001) values"
            "  (8, 1, 'PIZZA', '008', 30.00, 10.00, 2.00, 2), (1, 2, 'OUTRA EMPRESA PRODUTO', '001', 777.77, 0, 0, 1);"
            "insert into venda (ven_001, emp_001, ven_029, ven_024, sit_001, ven_004, ven_009, cli_001) values"
            "  (1, 1, 1, 'B', 1, '2024-03-10 12:00', 280.00, null), (2, 1, 2, 'D', 1, '2024-03-11 20:00', 30.00, 7),"
            "  (3, 1, 3, 'M', 8, '2024-03-12 12:00', 11.00, 7), (4, 1, 4, 'M', 21, '2024-03-13 12:00', 12.00, 7),"
            "  (5, 1, 5, 'D', 6, '2024-03-14 12:00', 13.00, 7), (6, 1, 6, 'B', 2, '2024-03-15 12:00', 14.00, 7),"
            "  (1, 2, 1, 'B', 1, '2024-03-10 12:00', 777.77, 7);"
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001, tamanho,"
            "  b_venda_tamanho) values"
            "  (1, 2, 1, 8, 1, 30.00, 30.00, 4, 'G', true), (2, 1, 1, 1, 50, 777.77, 777.77, 4, null, false);"
            "insert into encerravenda (enc_001, emp_001, ven_001, enc_003) values (1, 1, 1, 280.00), (2, 1, 2, 30.00),"
            "  (1, 2, 1, 777.77);"
            "insert into encerravendaitem (emp_001, enc_001, ite_001, ite_004, id_formapgto, ite_003) values"
            "  (1, 1, 1, 1, 1, 200.00), (1, 1, 2, 1, 2, 80.00), (1, 2, 1, 1, 2, 30.00), (2, 1, 1, 1, 1, 777.77);"
            "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, data, id_venda, classificacao) values"
            "  (1, 1, 1, 'E', 280.00, '2024-03-10 12:05', 1, 'V'), (1, 1, 2, 'E', 30.00, '2024-03-11 20:05', 2, 'V'),"
            "  (1, 2, 1, 'E', 777.77, '2024-03-10 12:05', 1, 'V');"
            "insert into movimentocontacliente (id_empresa, id_cliente, id_usuario, valor, tipo_movimento, observacao, data,"
            "  lancamento_manual) values"
            "  (1, 7, 101, 20.00, 'E', 'CREDITO MANUAL', '2024-03-05 10:00', true),"
            "  (1, 7, 101, 5.00, 'S', 'DEBITO DA VENDA', '2024-03-06 10:00', false),"
            "  (1, 7, 101, 3.00, 'S', 'DEBITO MANUAL', '2024-03-31 23:59', true),"
            "  (1, 7, 101, 9.00, 'E', 'ABRIL', '2024-04-01 00:00', true),"
            "  (2, 7, 101, 777.77, 'E', 'OUTRA', '2024-03-05 10:00', true);");
        // Product Pp sells p units at 10.00, so the items add up to 28 units and 280.00, the
        // amount stored on sale 1 and the sum of its two payments.
        for (int p = 1; p <= 7; ++p) {
            // QString::arg replaces every %1 at once, so a single argument fills the key, the
            // name, the code and the quantity; %2 is the category, 1 up to P3 and 2 from P4.
            sql += QStringLiteral("insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, mat_012, cat_001)"
                                  " values (%1, 1, 'P%1', '00%1', 10.00, 4.00, %2);"
                                  "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005,"
                                  " sit_001) values (1, 1, %1, %1, %1, 10.00, %1 * 10.00, 4);")
                       .arg(p)
                       .arg(p <= 3 ? 1 : 2);
        }
        test::execSql(sql);
    }

    // Keeps the rows' order, so comparing with a list also checks the sorting; no rows give an
    // empty list.
    static QStringList coluna(const db::Result& r, const char* nome)
    {
        QStringList valores;
        for (int l = 0; l < r.rowCount(); ++l)
            valores << r.text(l, r.columnIndex(QLatin1String(nome)));
        return valores;
    }
    // Adds as double, which is why sums of percentages are compared with a tolerance; a result
    // without rows gives 0.
    static double soma(const db::Result& r, const char* nome)
    {
        double s = 0;
        for (int l = 0; l < r.rowCount(); ++l)
            s += r.value(l, r.columnIndex(QLatin1String(nome))).toDouble();
        return s;
    }
    // The fields not set here keep their defaults, which take in all customers and the open and
    // closed sales alike; each test then narrows the one it is about.
    static FiltroHistoricoVendas historico()
    {
        FiltroHistoricoVendas f;
        f.inicio = kInicio;
        f.fim = kFim;
        return f;
    }
};

TEST_F(RelatoriosClientes, theChartKeepsTheFirstNRowsInItsOrder)
{
    // The last value is the row limit: eight products were sold, and five of them must come back.
    FiltroGraficoVendas f{kInicio, kFim, QString(), false, 5};
    // Least sold first: P1 and PIZZA tie at one unit, with P1 expected before PIZZA, then P2, P3
    // and P4 with 2, 3 and 4 units.
    EXPECT_EQ(coluna(ConsultaGraficoVendas(GraficoVendas::MenosVendidos, f), "descricao"),
              QStringList({QStringLiteral("P1"), QStringLiteral("PIZZA"), QStringLiteral("P2"), QStringLiteral("P3"),
                           QStringLiteral("P4")}));
    f.limite = 2;
    EXPECT_EQ(coluna(ConsultaGraficoVendas(GraficoVendas::MaisVendidos, f), "descricao"),
              QStringList({QStringLiteral("P7"), QStringLiteral("P6")}));
    // Profit: 30,00 - 12,00 of the pizza against 10 - 4 per unit of each Pn.
    f.limite = 20;
    // A limit of 20 is above the eight products, so nothing is cut and the sum below covers the
    // whole profit.
    const db::Result lucro = ConsultaGraficoVendas(GraficoVendas::Lucro, f);
    // P7 leads with 7 x 6.00 = 42.00, well above the pizza's 18.00.
    EXPECT_EQ(lucro.text(0, lucro.columnIndex(QStringLiteral("descricao"))), QStringLiteral("P7"));
    // The 28 units of P1 to P7 earn 6.00 each, 168.00, and the pizza adds 18.00, so the sum is
    // 186.00.
    EXPECT_DOUBLE_EQ(soma(lucro, "qtdevenda"), 28 * 6.0 + 18.0);
    f.porValor = true;
    // The label joins the customer's key and name. Sale 1 has no customer and adds no row, and
    // company 2's customer with the same key 7 must not appear.
    EXPECT_EQ(coluna(ConsultaGraficoVendas(GraficoVendas::ClientesFrequentes, f), "descricao"),
              QStringList{QStringLiteral("7 ANA")});
    f.tipoVenda = QStringLiteral("M");
    // The type M sales, 3 and 4, are both still open and have no items, so the chart has nothing
    // to show.
    EXPECT_EQ(ConsultaGraficoVendas(GraficoVendas::MaisVendidos, f).rowCount(), 0);
}

TEST_F(RelatoriosClientes, theChartFormDrawsFiveSlicesWithTheirSharesAndProfitForcesValue)
{
    test::PromptScope prompt;
    TfrmGraficoVendas form(nullptr, 1);
    form.dtpDataInicial->setDate(kInicio);
    form.dtpDataFinal->setDate(kFim);
    form.edNroRec->setValue(5);
    // The click reports its end through the callback; Exibiu turns that into whether a chart was
    // shown, and the series is read only after it.
    ASSERT_TRUE(testes::Exibiu([&](auto fim) { form.btAbrirClick(fim); }));
    QPieSeries* serie = form.serie();
    ASSERT_NE(serie, nullptr);
    ASSERT_EQ(serie->count(), 5);
    // Units 1, 1, 2, 3, 4 of 11.
    QStringList rotulos;
    // The shares are of the five slices drawn, not of everything sold: P4 is 4 of 11 units,
    // 36,364, although the period sold 29.
    for (QPieSlice* fatia : serie->slices())
        rotulos << fatia->label();
    EXPECT_EQ(rotulos, QStringList({QStringLiteral("P1 9,091"), QStringLiteral("PIZZA 9,091"), QStringLiteral("P2 18,182"),
                                    QStringLiteral("P3 27,273"), QStringLiteral("P4 36,364")}));
    EXPECT_TRUE(form.chGrafico->chart()->legend()->isVisible());
    // The form is never shown, so it gets a size here for the chart to have room to draw before it
    // is grabbed.
    form.resize(900, 680);
    const QImage imagem = form.chGrafico->grab().toImage();
    EXPECT_FALSE(imagem.isNull());
    // Some pixel of the pie is neither the background nor white.
    int coloridos = 0;
    // Every fourth pixel in each direction is enough. Greys and white have no saturation, so the
    // count tells a drawn pie from an empty chart area.
    for (int y = 0; y < imagem.height(); y += 4)
        for (int x = 0; x < imagem.width(); x += 4)
            coloridos += QColor(imagem.pixel(x, y)).saturation() > 60 ? 1 : 0;
    EXPECT_GT(coloridos, 50);

    // Switches the labels from shares to amounts, which is why the slice below reads R$ 42,00 and
    // not a percentage.
    form.rgFiltroGraficoTipoValor->setItemIndex(1);
    // The enum value is used as the combo's index, so the entries must keep the order of
    // GraficoVendas. Choosing profit moves the other group to value and locks it, since units have
    // no meaning there.
    form.cbRelatorio->setCurrentIndex(int(GraficoVendas::Lucro));
    EXPECT_EQ(form.rgFiltroTipo->itemIndex(), 1);
    EXPECT_FALSE(form.rgFiltroTipo->isEnabled());
    ASSERT_TRUE(testes::Exibiu([&](auto fim) { form.btAbrirClick(fim); }));
    // The series is fetched again instead of using the earlier pointer, because each click may
    // replace the chart's content.
    EXPECT_EQ(form.serie()->slices().first()->label(), QStringLiteral("P7 R$ 42,00"));
    form.cbRelatorio->setCurrentIndex(int(GraficoVendas::MaisVendidos));
    EXPECT_TRUE(form.rgFiltroTipo->isEnabled());

    form.rgFiltro->setItemIndex(1);
    EXPECT_FALSE(testes::Exibiu([&](auto fim) { form.btAbrirClick(fim); }));
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("Sem dados para exibir com estes critérios de pesquisa!")});
    // A search without rows also removes the previous pie, so old slices do not stay under the new
    // criteria.
    EXPECT_EQ(form.serie(), nullptr);
}

TEST_F(RelatoriosClientes, theHistoryFiltersTheStatesAndTotalsTheSameRows)
{
    // Open covers states 8, 21 and 6, and closed covers state 1. Sale 6, cancelled, appears in no
    // case, not even under Todas.
    const struct {
        SituacaoHistorico situacao;
        QStringList vendas;
    } casos[] = {
        {SituacaoHistorico::EmAberto, {QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")}},
        {SituacaoHistorico::Encerradas, {QStringLiteral("1"), QStringLiteral("2")}},
        {SituacaoHistorico::Todas,
         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")}},
    };
    for (const auto& caso : casos) {
        FiltroHistoricoVendas f = historico();
        f.situacao = caso.situacao;
        EXPECT_EQ(coluna(ConsultaHistoricoVendas(f), "nro_venda"), caso.vendas) << int(caso.situacao);
    }
    FiltroHistoricoVendas ana = historico();
    ana.cliente = 7;
    // Sales 2 to 5: her cancelled sale 6 is left out, and so is company 2's sale, which also has
    // customer key 7.
    EXPECT_EQ(coluna(ConsultaHistoricoVendas(ana), "nro_venda").size(), 4);
    const db::Result totais = TotaisHistoricoVendas(ana);
    EXPECT_DOUBLE_EQ(totais.value(0, 0).toDouble(), 30.0 + 11 + 12 + 13);
    // The same filter now gives grouped rows; their sum must match the 66.00 of the separate
    // totals query, so the two cannot drift apart.
    ana.tipo = TipoHistorico::Somatoria;
    const db::Result somas = ConsultaHistoricoVendas(ana);
    EXPECT_EQ(somas.rowCount(), 4);  // one per state
    EXPECT_DOUBLE_EQ(soma(somas, "total_venda"), 66.0);
}

TEST_F(RelatoriosClientes, anItemSoldBySizeShowsTheCompanysNameOfTheSize)
{
    FiltroHistoricoVendas f = historico();
    f.cliente = 7;
    // The pizza is the one item ANA's sales have, and it comes back only when the second argument
    // is true.
    EXPECT_EQ(ConsultaItensHistorico(f, false).rowCount(), 0);
    // The item stores just the letter G, and the name comes from the company's own size table:
    // GRANDE for company 1, where company 2 has OUTRA G.
    EXPECT_EQ(coluna(ConsultaItensHistorico(f, true), "descricao"), QStringList{QStringLiteral("PIZZA (GRANDE)")});

    test::PromptScope prompt;
    // Has to exist before the click, as it collects the reports that would be shown so the test
    // can read their text.
    CapturaRelatorios captura;
    TfrmRelatorioHistoricoVendasCliente form(nullptr);
    EXPECT_EQ(form.cbRelatorio->currentText(), QStringLiteral("Resumido"));
    form.dtpDataInicial->setDate(kInicio);
    form.dtpDataFinal->setDate(kFim);
    // The form opens on the summary, which is index 0; index 1 prints the items too, so the
    // products can be looked for below.
    form.cbRelatorio->setCurrentIndex(1);
    ASSERT_TRUE(testes::Exibiu([&](auto fim) { form.btImprimirClick(fim); }));
    ASSERT_EQ(captura.exibidos.size(), 1u);
    const QString texto = captura.textoPdf(captura.exibidos[0].job);
    // The total of 346,00 is 280 + 30 + 11 + 12 + 13, the five sales that were not cancelled.
    for (const char* esperado : {"HISTÓRICO DE VENDAS", "PIZZA (GRANDE)", "P7", "ANA", "346,00"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("OUTRA")));
    // Printing also refreshes the form's labels, which must agree with the printed total.
    EXPECT_EQ(form.lbNroVendas->text(), QStringLiteral("Nro. vendas: 5"));
    EXPECT_EQ(form.lbValorTotal->text(), QStringLiteral("Valor Total: 346,00"));

    // No sale falls in February, so the print ends with the message and shows no report.
    form.dtpDataInicial->setDate(QDate(2024, 2, 1));
    form.dtpDataFinal->setDate(QDate(2024, 2, 29));
    EXPECT_FALSE(testes::Exibiu([&](auto fim) { form.btImprimirClick(fim); }));
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("Sem dados para exibir no relatório!")});
}

TEST(PeriodosHistorico, theDateButtonsSetTheirPeriods)
{
    // The functions take today as an argument, so the test can choose a leap year: the month
    // before 15 March 2024 ends on the 29th. The last case starts from 31 January, where the
    // previous month lies in another year.
    const QDate hoje(2024, 3, 15);
    const struct {
        PeriodoDatas periodo;
        QDate inicio, fim;
    } casos[] = {{PeriodoHoje(hoje), hoje, hoje},
                 {PeriodoOntem(hoje), QDate(2024, 3, 14), QDate(2024, 3, 14)},
                 {PeriodoMesAtual(hoje), QDate(2024, 3, 1), QDate(2024, 3, 31)},
                 {PeriodoMesAnterior(hoje), QDate(2024, 2, 1), QDate(2024, 2, 29)},
                 {PeriodoMesAnterior(QDate(2024, 1, 31)), QDate(2023, 12, 1), QDate(2023, 12, 31)}};
    for (const auto& c : casos) {
        EXPECT_EQ(c.periodo.inicio, c.inicio);
        EXPECT_EQ(c.periodo.fim, c.fim);
    }
}

TEST_F(RelatoriosClientes, accountMovementsListOnlyTheManualOnesOfThePeriodAndCompany)
{
    // Customer 0 means no customer filter, since the rows found are ANA's, key 7. The debit made
    // by a sale, the movement of 1 April and company 2's are left out.
    EXPECT_EQ(coluna(ConsultaMovimentoContaCliente(kInicio, kFim, 0), "observacao"),
              QStringList({QStringLiteral("CREDITO MANUAL"), QStringLiteral("DEBITO MANUAL")}));
    // The stored letters are turned into words for the printout: E becomes Crédito and S becomes
    // Débito.
    EXPECT_EQ(coluna(ConsultaMovimentoContaCliente(kInicio, kFim, 0), "tipo_movimento"),
              QStringList({QStringLiteral("Crédito"), QStringLiteral("Débito")}));
    EXPECT_EQ(ConsultaMovimentoContaCliente(kInicio, kFim, 8).rowCount(), 0);

    test::PromptScope prompt;
    CapturaRelatorios captura;
    TfrmRelatorioMovimentoContaCliente form(nullptr);
    form.dtpDataInicial->setDate(kInicio);
    form.dtpDataFinal->setDate(kFim);
    ASSERT_TRUE(testes::Exibiu([&](auto fim) { form.btImprimirClick(fim); }));
    EXPECT_FALSE(captura.textoPdf(captura.exibidos.at(0).job).contains(QStringLiteral("OUTRA")));
    form.dtpDataInicial->setDate(QDate(2024, 1, 1));
    form.dtpDataFinal->setDate(QDate(2024, 1, 31));
    EXPECT_FALSE(testes::Exibiu([&](auto fim) { form.btImprimirClick(fim); }));
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("Sem dados para exibir!")});
}

TEST_F(RelatoriosClientes, birthdaysOfFebruaryIncludeTheTwentyNinthAndTheLatestSale)
{
    const db::Result fevereiro = ConsultaAniversariantes(2);
    // Only the month of birth counts, not the year, and the order is by day: BRUNO on the 10th
    // comes before ANA on the 29th, although her key and her name sort first. Company 2's customer
    // of 28 February stays out.
    EXPECT_EQ(coluna(fevereiro, "nome"), QStringList({QStringLiteral("BRUNO"), QStringLiteral("ANA")}));
    EXPECT_EQ(coluna(fevereiro, "dia"), QStringList({QStringLiteral("10"), QStringLiteral("29")}));
    // Noon of 15 March is the stamp of sale 6, which is cancelled, so the latest sale is taken
    // whatever its state.
    EXPECT_EQ(fevereiro.value(1, fevereiro.columnIndex(QStringLiteral("ultima_venda"))).toDateTime(),
              QDateTime(QDate(2024, 3, 15), QTime(12, 0)));

    test::PromptScope prompt;
    TfrmRelatorioAniversariantes form(nullptr);
    EXPECT_EQ(form.cbMes->count(), 12);
    EXPECT_EQ(form.cbMes->itemText(0), QStringLiteral("Janeiro"));
    // The combo counts from 0 while the query takes months from 1; index 0 is January, in which no
    // customer of the fixture was born.
    form.cbMes->setCurrentIndex(0);
    EXPECT_FALSE(testes::Exibiu([&](auto fim) { form.btImprimirClick(fim); }));
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("Nenhum registro encontrado!")});
}

TEST_F(RelatoriosClientes, theAbcSharesOfProductsCategoriesAndPaymentsAddUp)
{
    const db::Result produtos = ConsultaABCProdutos(kInicio, kFim, AnaliseABC::Quantidade, AgrupamentoABC::Produto);
    // P1 to P7 and the pizza; company 2's product would make a ninth row.
    EXPECT_EQ(produtos.rowCount(), 8);
    EXPECT_NEAR(soma(produtos, "percent"), 100.0, 1e-9);
    // BEBIDAS P1 to P3 share their category's 6 units.
    EXPECT_NEAR(produtos.value(2, produtos.columnIndex(QStringLiteral("percent_cat"))).toDouble(), 50.0, 1e-9);

    const db::Result categorias = ConsultaABCProdutos(kInicio, kFim, AnaliseABC::ValorVenda, AgrupamentoABC::Categoria);
    // BEBIDAS sold 60,00 and LANCHES 250,00, so the categories are not listed by size.
    EXPECT_EQ(coluna(categorias, "descricao"), QStringList({QStringLiteral("BEBIDAS"), QStringLiteral("LANCHES")}));
    for (int l = 0; l < categorias.rowCount(); ++l)
        EXPECT_NEAR(categorias.value(l, categorias.columnIndex(QStringLiteral("percent_cat"))).toDouble(), 100.0, 1e-9);

    // One category in the period: its share of everything is its share of itself.
    const db::Result so = ConsultaABCProdutos(QDate(2024, 3, 11), QDate(2024, 3, 11), AnaliseABC::Lucro,
                                              AgrupamentoABC::Categoria);
    ASSERT_EQ(so.rowCount(), 1);
    // The texts are compared, so both columns must also come out with the same number of decimals.
    EXPECT_EQ(so.text(0, so.columnIndex(QStringLiteral("percent"))), so.text(0, so.columnIndex(QStringLiteral("percent_cat"))));
    EXPECT_DOUBLE_EQ(so.value(0, so.columnIndex(QStringLiteral("total_lucro"))).toDouble(), 18.0);

    const db::Result pagamentos = ConsultaABCPagamentos(kInicio, kFim);
    // Cash has 200,00 and card 80,00 + 30,00 = 110,00 over the two sales, which gives the 310,00
    // checked below.
    EXPECT_EQ(coluna(pagamentos, "descricao_forma"), QStringList({QStringLiteral("DINHEIRO"), QStringLiteral("CARTAO")}));
    EXPECT_NEAR(soma(pagamentos, "percent"), 100.0, 1e-9);
    EXPECT_DOUBLE_EQ(soma(pagamentos, "total_valor"), 310.0);

    test::PromptScope prompt;
    CapturaRelatorios captura;
    TfrmRelatorioABC abc(nullptr);
    abc.dtpDataInicial->setDate(kInicio);
    abc.dtpDataFinal->setDate(kFim);
    // Index 1 groups by category, and the report's title has to follow the choice.
    abc.rgAgrupar->setItemIndex(1);
    ASSERT_TRUE(testes::Exibiu([&](auto fim) { abc.btImprimirClick(fim); }));
    const QString texto = captura.textoPdf(captura.exibidos.at(0).job);
    EXPECT_TRUE(texto.contains(QStringLiteral("CURVA ABC DE CATEGORIAS"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("PERÍODO: 01/03/2024 a 31/03/2024")));
    EXPECT_FALSE(texto.contains(QStringLiteral("OUTRA")));
    TfrmRelatorioABCPagamentos formas(nullptr);
    formas.dtpDataInicial->setDate(QDate(2024, 2, 1));
    formas.dtpDataFinal->setDate(QDate(2024, 2, 29));
    EXPECT_FALSE(testes::Exibiu([&](auto fim) { formas.btImprimirClick(fim); }));
    // A single text for the whole test: the category report before it printed without any message.
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("Sem dados no período selecionado!")});
}

}  // namespace
}  // namespace qvx::backoffice
