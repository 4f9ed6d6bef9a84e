// The report hub on a real database with two companies: every report over one month of a
// small shop, with the rows, titles and totals worked out by hand from the fixture below and
// read back from the PDF; the period's edges, the filters, the messages, the thermal variant
// and the outgoing invoices' lists for the monthly archive.

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <variant>

#include "backoffice/relatorios/frm_relatorio_vendas.h"
#include "backoffice/relatorios/relatorio_cfe_emitidos.h"
#include "backoffice/relatorios/relatorios_vendas.h"
#include "backoffice/relatorios/desenho_lista.h"
#include "platform/report/primitives.h"
#include "fiscal/issuing/relatorio_cfe.h"
#include "relatorios_fixture.h"
#include "shell/configuracao/grupo_opcoes.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "support/dados_negocio.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"

namespace qvx::backoffice {
namespace {

using testes::CapturaRelatorios;

// The filter takes plain dates, so an end of kMarco31 has to cover that whole day: sale 2, at
// 23:59, still belongs to the month.
const QDate kMarco1(2024, 3, 1);
const QDate kMarco31(2024, 3, 31);

// March 2024 of company 1: one cash session (1) opened on the 10th with
//   sale 1  table 5, closed, 12:00 of the 10th: 2 REFRIGERANTE 10,00 + X-BURGUER 20,00, surcharge 3,00
//           of which cover 1,00, total 33,00, seller JOAO, waiter ZE on item 1, SAT coupon 101,
//           tip 3,00, advance payments 10,00 (paid) and 4,00 (cancelled)
//   sale 2  counter, closed, 23:59 of the 31st: REFRIGERANTE 5,00, seller JOAO, NFC-e coupon 102
//   sale 5  delivery, closed, the 20th: REFRIGERANTE 5,00 and a cancelled X-BURGUER, deliverer BETO,
//           ECF coupon 105
//   a supply of 50,00 and a withdrawal of 20,00
// sale 4 (PDV, cancelled, the 15th, X-BURGUER 20,00, seller JOAO, MF-e cancelled with its key)
// never moved; sale 3 (counter, 00:00 of April 1st, X-BURGUER 20,00) moved in session 2.
// Payables: 30,00 paid on the 10th, 40,00 open due the 31st, 60,00 open due April 1st.
// Outgoing invoices: 100,00 authorised on the 5th, 50,00 cancelled on the 6th.
// May: sales of 100,00 on the 1st and 50,00 on the 3rd, a payable of 30,00 paid on the 2nd.
// June: sales on the 1st and 2nd, no payables.
// Company 2 holds the same keys with "OUTRA" names and amounts of 777,77.
class RelatoriosHub : public ::testing::Test {
protected:
    // Runs once for the suite, so all the tests of this fixture read the same rows. A row added or
    // changed here shifts the hand-worked numbers in kCasosHub and in the tests that query single
    // reports, so recompute them together.
    static void SetUpTestSuite()
    {
        // Goes before the inserts, which use fixed keys such as sale 1 or product 1 and mostly
        // have no conflict clause; rows left by an earlier suite would collide with them.
        test::empresasLimpas();
        // The reports print this name, and the first test looks for it in each PDF it reads.
        RecProj.sEmp = QStringLiteral("Empresa Um");
        // One script for both companies, with referenced rows such as products and sales inserted
        // ahead of the items and payments that name them. The keys repeat on purpose: sale 1,
        // product 1 and customer 7 exist in both companies, so a join that matches the key but
        // forgets the company picks up an "OUTRA" name or 777.77. Users carry no company, hence
        // their upsert by key alone.
        test::execSql(QStringLiteral(
            "insert into usuarios (usu_001, usu_002) values (101, 'GARCOM ZE'), (102, 'VENDEDOR JOAO'),"
            "  (103, 'ENTREGADOR BETO') on conflict (usu_001) do update set usu_002 = excluded.usu_002;"
            "update empresas set comissao_vendedor = 10;"
            "insert into cfop (cfop_codigo, cfop_descricao) values ('5102', 'VENDA') on conflict do nothing;"
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN'), (1, 2, 'UNIDADE', 'UN');"
            "insert into categoria (cat_001, emp_001, cat_002) values (1, 1, 'BEBIDAS'), (2, 1, 'LANCHES'), (1, 2, 'OUTRA CAT');"
            "insert into fornecedor (id_fornecedor, id_empresa, nome_fantasia, razao_social) values"
            "  (1, 1, 'DISTRIB', 'DISTRIBUIDORA LTDA'), (1, 2, 'OUTRA DISTRIB', 'OUTRA LTDA');"
            "insert into conta (id_conta, id_empresa, descricao) values (1, 1, 'FORNECEDORES'), (1, 2, 'OUTRA CONTA');"
            "insert into clientes (cli_001, emp_001, cli_002) values (7, 1, 'MARIA SILVA'), (7, 2, 'OUTRA CLIENTE');"
            "insert into mesa (mes_001, emp_001, mes_002) values (5, 1, 'MESA 05'), (5, 2, 'OUTRA MESA');"
            "insert into formapgto (for_001, emp_001, for_002) values (1, 1, 'DINHEIRO'), (2, 1, 'CARTAO'), (1, 2, 'OUTRA FORMA');"
            "insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, mat_012, cat_001, uni_001, id_fornecedor,"
            "  id_setor, cso_codigo) values"
            "  (1, 1, 'REFRIGERANTE', '001', 5.00, 2.00, 1, 1, 1, 1, 102),"
            "  (2, 1, 'X-BURGUER', '002', 20.00, 8.00, 2, 1, null, 1, 500),"
            "  (1, 2, 'OUTRA EMPRESA PRODUTO', '001', 777.77, 1, 1, 1, 1, 1, 102),"
            "  (2, 2, 'OUTRA EMPRESA LANCHE', '002', 777.77, 1, 1, 1, null, 1, 500);"
            "insert into caixa (id_caixa, id_empresa, data_abertura, id_usuario) values"
            "  (1, 1, '2024-03-10 08:00', 101), (2, 1, '2024-04-01 00:00', 101), (1, 2, '2024-03-10 08:00', 101);"
            "insert into venda (ven_001, emp_001, ven_029, ven_024, sit_001, ven_004, ven_008, ven_009, valor_couvert_m,"
            "  id_vendedor, id_entregador, ven_025, tipofiscal, ven_038, ven_034, ven_037, numero_cupom) values"
            "  (1, 1, 1, 'M', 1, '2024-03-10 12:00', 3.00, 33.00, 1.00, 102, null, 5, 'SAT', 'K1', null, '2024-03-10 12:00', 101),"
            "  (2, 1, 2, 'B', 1, '2024-03-31 23:59', 0, 5.00, null, 102, null, null, 'NFCE', 'K2', null, '2024-03-31 23:59', 102),"
            "  (3, 1, 3, 'B', 1, '2024-04-01 00:00', 0, 20.00, null, null, null, null, null, null, null, null, null),"
            "  (4, 1, 4, 'P', 2, '2024-03-15 10:00', 0, 20.00, null, 102, null, null, 'MFE', 'K4', 'C4', '2024-03-15 10:00', 104),"
            "  (5, 1, 5, 'D', 1, '2024-03-20 19:00', 0, 5.00, null, null, 103, null, 'ECF', 'K5', null, '2024-03-20 19:00', 105),"
            "  (6, 1, 6, 'B', 1, '2024-05-01 10:00', 0, 100.00, null, null, null, null, null, null, null, null, null),"
            "  (7, 1, 7, 'B', 1, '2024-05-03 10:00', 0, 50.00, null, null, null, null, null, null, null, null, null),"
            "  (8, 1, 8, 'B', 1, '2024-06-01 10:00', 0, 10.00, null, null, null, null, null, null, null, null, null),"
            "  (9, 1, 9, 'B', 1, '2024-06-02 10:00', 0, 30.00, null, null, null, null, null, null, null, null, null),"
            "  (1, 2, 1, 'M', 1, '2024-03-10 12:00', 777.77, 777.77, 1.00, 102, null, 5, 'SAT', 'K21', null, '2024-03-10 12:00', 701),"
            "  (2, 2, 2, 'B', 2, '2024-03-12 12:00', 0, 777.77, null, 102, null, null, 'MFE', 'K22', 'C22', '2024-03-12 12:00', 702);"
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001, gar_001) values"
            "  (1, 1, 1, 1, 2, 5.00, 10.00, 4, 101), (1, 1, 2, 2, 1, 20.00, 20.00, 4, 101),"
            "  (1, 2, 1, 1, 1, 5.00, 5.00, 4, null), (1, 3, 1, 2, 1, 20.00, 20.00, 4, null),"
            "  (1, 4, 1, 2, 1, 20.00, 20.00, 2, null),"
            "  (1, 5, 1, 1, 1, 5.00, 5.00, 4, null), (1, 5, 2, 2, 1, 20.00, 20.00, 2, null),"
            "  (2, 1, 1, 1, 1, 777.77, 777.77, 4, 101), (2, 2, 1, 2, 1, 777.77, 777.77, 2, null);"
            "insert into encerravenda (enc_001, emp_001, ven_001, enc_003) values"
            "  (1, 1, 1, 33.00), (2, 1, 2, 5.00), (3, 1, 5, 5.00), (4, 1, 3, 20.00), (1, 2, 1, 777.77);"
            "insert into encerravendaitem (emp_001, enc_001, ite_001, ite_004, id_formapgto, ite_003) values"
            "  (1, 1, 1, 1, 1, 33.00), (1, 2, 1, 1, 1, 5.00), (1, 3, 1, 1, 2, 5.00), (1, 4, 1, 1, 1, 20.00),"
            "  (2, 1, 1, 1, 1, 777.77);"
            "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, data, id_formapgto, id_venda,"
            "  id_encerravenda, item_encerravenda, classificacao, observacao) values"
            "  (1, 1, 1, 'E', 33.00, '2024-03-10 12:05', 1, 1, 1, 1, 'V', null),"
            "  (1, 1, 2, 'E', 5.00, '2024-03-31 23:59:30', 1, 2, 2, 1, 'V', null),"
            "  (1, 1, 3, 'E', 5.00, '2024-03-20 19:10', 2, 5, 3, 1, 'V', null),"
            "  (1, 1, 4, 'E', 50.00, '2024-03-10 08:00', 1, null, null, null, 'S', 'TROCO INICIAL'),"
            "  (1, 1, 5, 'S', 20.00, '2024-03-11 09:00', 1, null, null, null, 'R', 'SANGRIA'),"
            "  (2, 1, 1, 'E', 20.00, '2024-04-01 00:05', 1, 3, 4, 1, 'V', null),"
            "  (1, 2, 1, 'E', 777.77, '2024-03-10 12:05', 1, 1, 1, 1, 'V', null),"
            "  (1, 2, 2, 'E', 777.77, '2024-03-10 13:00', 1, null, null, null, 'S', 'OUTRA');"
            "insert into trocogarcom (id_caixa, id_empresa, id_usuario, id_venda, valor) values"
            "  (1, 1, 101, 1, 3.00), (1, 2, 101, 1, 777.77);"
            "insert into venda_pag_antecipado (id_venda, id_empresa, id_formapgto, valor, id_usuario, data_hora, id_situacao,"
            "  observacao) values"
            "  (1, 1, 1, 10.00, 101, '2024-03-10 11:00', 4, 'ADIANTADO'), (1, 1, 1, 4.00, 101, '2024-03-10 11:10', 2, 'ERRO'),"
            "  (1, 2, 1, 777.77, 101, '2024-03-10 11:00', 4, null);"
            "insert into cpagar (id_empresa, id_fornecedor, data, id_conta, descricao, valor, data_vencimento, id_situacao,"
            "  valor_pago, data_pagamento) values"
            "  (1, 1, '2024-03-01', 1, 'ALUGUEL', 30.00, '2024-03-12', 7, 30.00, '2024-03-10 15:00'),"
            "  (1, 1, '2024-03-01', 1, 'ENERGIA', 40.00, '2024-03-31', 4, 0, null),"
            "  (1, 1, '2024-03-01', 1, 'AGUA', 60.00, '2024-04-01', 4, 0, null),"
            "  (1, 1, '2024-05-01', 1, 'GAS', 30.00, '2024-05-02', 7, 30.00, '2024-05-02 09:00'),"
            "  (2, 1, '2024-03-01', 1, 'OUTRA', 777.77, '2024-03-20', 4, 0, null),"
            "  (2, 1, '2024-03-01', 1, 'OUTRA PAGA', 777.77, '2024-03-20', 7, 777.77, '2024-03-10 15:00');"
            "insert into nota_saida (id_empresa, id_cliente, id_usuario, id_situacao, numero, cfop, serie, valor_total,"
            "  data_emissao, data_saida) values"
            "  (1, 7, 101, 11, 10, '5102', 1, 100.00, '2024-03-05 10:00', '2024-03-05 10:00'),"
            "  (1, 7, 101, 2, 11, '5102', 1, 50.00, '2024-03-06 10:00', '2024-03-06 10:00'),"
            "  (2, 7, 101, 11, 10, '5102', 1, 777.77, '2024-03-05 10:00', '2024-03-05 10:00');"));
    }

    // Returns a fresh filter by value, so a test can narrow its copy without touching another's.
    // Supplier 1 is filled in because report 3 needs a code to find rows; the category stays
    // unset, which means all categories.
    static FiltroRelatorioVendas marco()
    {
        FiltroRelatorioVendas f;
        f.inicio = kMarco1;
        f.fim = kMarco31;
        f.fornecedor = QStringLiteral("1");
        return f;
    }

    // Looks the column up by name, so the checks do not depend on the order in which a query lists
    // its columns.
    static int coluna(const db::Result& r, const char* nome) { return r.columnIndex(QLatin1String(nome)); }
};

// One expected outcome per report. indice is the number that ImprimeRelatorioVendas takes and also
// the position in the form's combo box, so inserting a report in the middle of that list renumbers
// these cases.
struct CasoHub {
    int indice;
    // Compared with the query's row count and the printed "QUANTIDADE" where the report has them.
    // For a coupon list it merely tells empty from not empty.
    int linhas;            // 0: the report has nothing to show for the month
    const char* titulo;    // as the PDF prints it
    // Written as printed, with a decimal comma, because it is searched for in the PDF's text.
    const char* total;     // the "TOTAL" line holds it (empty: no total checked)
};

// Worked out from the fixture, not from the queries.
const CasoHub kCasosHub[] = {
    {0, 2, "RELATÓRIO DE VENDA DE PRODUTOS", "40,00"},          // 2+1+1 REFRIGERANTE 20,00, X-BURGUER 20,00
    {1, 4, "RELATÓRIO DE VENDA DE PRODUTOS", "40,00"},          // one row per sale time and product
    {2, 1, "RELATÓRIO DE PRODUTOS CANCELADOS", "40,00"},        // sale 4's and sale 5's cancelled X-BURGUER
    {3, 1, "RELATÓRIO DE PRODUTOS VENDIDOS POR FORNECEDOR", "20,00"},
    {4, 1, "TAXAS E SERVIÇOS", "2,00"},                        // 3,00 less the cover of 1,00
    {5, 1, "TAXAS DE COUVERT", "1,00"},
    {6, 1, "RELATÓRIO DE CFe EMITIDOS (SAT)", "33,00"},
    {7, 0, "", ""},
    {8, 1, "RELATÓRIO DE CFe EMITIDOS (NFCE)", "5,00"},
    {9, 0, "", ""},
    {10, 1, "RELATÓRIO DE CUPONS FISCAIS EMITIDOS (ECF)", "5,00"},
    {11, 0, "", ""},
    {12, 1, "CAIXINHA DOS GARÇONS", "3,00"},
    {13, 1, "COMISSÃO DE VENDAS (RESUMIDO)", "3,80"},          // 10 % of 33,00 + 5,00
    {14, 3, "COMISSÃO DE VENDAS (DETALHADO)", "58,00"},         // the cancelled sale 4 too
    {15, 1, "RELATÓRIO DE NOTA FISCAL DE SAÍDA", "100,00"},
    {16, 1, "RELATÓRIO DE NOTA FISCAL DE SAÍDA", "50,00"},
    {17, 1, "PAGAMENTOS PARCIAIS (MESA/COMANDA)", "10,00"},
    {18, 1, "PAGAMENTOS PARCIAIS CANCELADOS (MESA/COMANDA)", "4,00"},
    {19, 3, "RESUMO FINANCEIRO", "13,00"},                      // balance 3,00 + 5,00 + 5,00
    {20, 2, "LISTA DE PRODUTOS", ""},
    {21, 2, "LISTAGEM DE SANGRIA E SUPRIMENTOS", "70,00"},
    {22, 2, "LISTAGEM DE ENTRADA POR FORMA DE PAGAMENTO", "93,00"},  // DINHEIRO 88,00, CARTAO 5,00
    {23, 0, "", ""},
    {24, 1, "RELATÓRIO DE CFe CANCELADOS (MFE)", "20,00"},
    {25, 1, "LISTAGEM DE CONTAS A PAGAR", "40,00"},             // the one due April 1st is out
    {27, 1, "FLUXO DE CAIXA SINTÉTICO", "70,00"},               // 93,00 in, 23,00 out
    {28, 1, "FLUXO DE CAIXA ANALÍTICO", "70,00"},
};

// Takes each case through the same entry point the form's print button leads to and judges the
// result from the PDF text. Isolation between companies shows twice: no foreign name or amount may
// appear, and a leaked row would also move the total, as 33,00 plus 777,77 gives 810,77.
TEST_F(RelatoriosHub, everyReportOfTheMonthShowsItsRowsTitleAndTotalAndNothingOfTheOtherCompany)
{
    // Report 26 is absent from the table because it reads the incoming invoices' table, which the
    // schema may lack; it has its own test further down.
    for (const CasoHub& caso : kCasosHub) {
        SCOPED_TRACE(caso.indice);
        // The prompt and the capture are created anew for each case, so the messages and previews
        // counted below belong to this report and not to an earlier one.
        test::PromptScope prompt;
        CapturaRelatorios captura;
        // The report announces its end through the callback fim rather than by returning; Exibiu
        // hands that callback over and yields whether a preview was shown.
        const bool mostrou = backoffice::testes::Exibiu([&](auto fim) {
            ImprimeRelatorioVendas(caso.indice, marco(), false, QString(), backoffice::testes::Janela(), fim);
        });
        // An empty report must open no preview and give exactly one message. Comparing the whole
        // list also catches a second, unexpected prompt.
        if (caso.linhas == 0) {
            EXPECT_FALSE(mostrou);
            EXPECT_TRUE(captura.exibidos.empty());
            EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("Sem dados no período selecionado!")});
            continue;
        }
        // Both assertions stop the test here on failure, since everything below indexes
        // exibidos[0].
        ASSERT_TRUE(mostrou) << prompt->texts().join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(captura.exibidos.size(), 1u);
        EXPECT_TRUE(captura.exibidos[0].impressora.printerName.isEmpty());
        // Coupon lists, which have a fiscal type, and outgoing invoice lists are left out of the
        // direct query check; their content is verified through the PDF alone.
        if (TipoFiscalRelatorioVendas(caso.indice).isEmpty() && !RelatorioNotasSaida(caso.indice)) {
            EXPECT_EQ(ConsultaRelatorioVendas(caso.indice, marco()).rowCount(), caso.linhas);
        }
        const QString texto = captura.textoPdf(captura.exibidos[0].job);
        EXPECT_TRUE(texto.contains(QString::fromUtf8(caso.titulo))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("Empresa Um")));
        // Tests the first character, so an empty string skips the check. The product list, report
        // 20, has no total to compare.
        if (*caso.total) {
            EXPECT_TRUE(CapturaRelatorios::linha(texto, QStringLiteral("TOTAL")).contains(QString::fromUtf8(caso.total)))
                << texto.toStdString();
        }
        // The invoice lists do print a count, so this condition is wider than the one for the
        // query above: just the coupon lists are exempt.
        if (TipoFiscalRelatorioVendas(caso.indice).isEmpty()) {
            EXPECT_TRUE(texto.contains(QStringLiteral("QUANTIDADE: %1").arg(caso.linhas))) << texto.toStdString();
        }
        // Searched in the printed form, with the comma, whereas the fixture writes 777.77.
        EXPECT_FALSE(texto.contains(QStringLiteral("777,77"))) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("OUTRA"))) << texto.toStdString();
    }
}

// Pins down both ends of the period with one-day filters around midnight: sale 2 is one minute
// before it, sale 3 exactly on it. A comparison that stopped at 00:00 of the end day would lose
// sale 2, and one that included the following midnight would bring sale 3 into March.
TEST_F(RelatoriosHub, aSaleOfTheLastMinuteOfTheEndDayIsInAndOneOfMidnightAfterIsOut)
{
    // Start and end are both the 31st. Of the month's four REFRIGERANTE, just the one of sale 2
    // remains, so the quantity must be 1.
    FiltroRelatorioVendas ultimoDia = marco();
    ultimoDia.inicio = kMarco31;
    const db::Result r = ConsultaRelatorioVendas(0, ultimoDia);
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.text(0, coluna(r, "mat_003")), QStringLiteral("REFRIGERANTE"));
    EXPECT_EQ(r.value(0, coluna(r, "qtdevenda")).toDouble(), 1.0);

    // The mirror case: the sale at 00:00 opens April 1st, so the same instant that is outside
    // March has to be the first one inside this filter.
    FiltroRelatorioVendas abril = marco();
    abril.inicio = abril.fim = QDate(2024, 4, 1);
    const db::Result a = ConsultaRelatorioVendas(0, abril);
    ASSERT_EQ(a.rowCount(), 1);
    EXPECT_EQ(a.text(0, coluna(a, "mat_003")), QStringLiteral("X-BURGUER"));
    // Payables due on the day after the end are not in the month's list, on a date column too.
    EXPECT_EQ(ConsultaRelatorioVendas(25, abril).rowCount(), 1);
}

// Compares each report with and without category 2 and then checks that the form can produce the
// unfiltered state, a null category, from its first entry.
TEST_F(RelatoriosHub, allCategoriesApplyNoFilterAndOneCategoryKeepsItsProductsOnly)
{
    // Shared by all the iterations, which is why the category is put back to null after each
    // filtered query; otherwise the next report's unfiltered count would already be filtered.
    FiltroRelatorioVendas f = marco();
    // The three product sale reports and the product list, all of which have X-BURGUER rows for
    // category 2.
    for (int indice : {0, 1, 2, 20}) {
        SCOPED_TRACE(indice);
        const int todas = ConsultaRelatorioVendas(indice, f).rowCount();
        f.categoria = 2;
        const db::Result lanches = ConsultaRelatorioVendas(indice, f);
        f.categoria = QVariant();
        // Without this an empty result would pass the loop over the rows without comparing
        // anything.
        ASSERT_GT(lanches.rowCount(), 0);
        // The filter must drop rows: report 0 goes from 2 to 1 and report 1 from 4 to 1. Report 2
        // has a single row, already X-BURGUER, so there the bound is loosened by one to allow 1
        // out of 1.
        EXPECT_LT(lanches.rowCount(), indice == 2 ? todas + 1 : todas);
        // The reports name the product column either mat_003 or descricao. Taking the larger index
        // picks the one present, which relies on a missing name yielding a lower index than a
        // found one.
        const int c = std::max(coluna(lanches, "mat_003"), coluna(lanches, "descricao"));
        for (int l = 0; l < lanches.rowCount(); ++l)
            EXPECT_EQ(lanches.text(l, c), QStringLiteral("X-BURGUER"));
    }
    // The form offers "(TODAS)" first, with no value.
    test::PromptScope prompt;
    TfrmRelatorioVendas form(nullptr, 0);
    EXPECT_EQ(form.cbFiltroCategoria->itemText(0), QStringLiteral("(TODAS)"));
    EXPECT_TRUE(form.cbFiltroCategoria->itemData(0).isNull());
    // "(TODAS)" plus BEBIDAS and LANCHES. Company 2's category would make it four.
    EXPECT_EQ(form.cbFiltroCategoria->count(), 3);
    EXPECT_TRUE(form.filtro().categoria.isNull());
}

// The two commission reports treat sale 4, cancelled, differently: the summary leaves it out, the
// detail lists it. Sale 5 has no seller and appears in neither.
TEST_F(RelatoriosHub, commissionSumsTheClosedSalesAndTheDetailListsTheCancelledOnesToo)
{
    const db::Result resumo = ConsultaRelatorioVendas(13, marco());
    ASSERT_EQ(resumo.rowCount(), 1);
    // 33,00 of sale 1 plus 5,00 of sale 2. With sale 4 it would be 58, which is the detail's total
    // in kCasosHub.
    EXPECT_DOUBLE_EQ(resumo.value(0, coluna(resumo, "total_vendas")).toDouble(), 38.0);
    const db::Result detalhe = ConsultaRelatorioVendas(14, marco());
    QStringList numeros;
    for (int l = 0; l < detalhe.rowCount(); ++l)
        numeros << detalhe.text(l, coluna(detalhe, "numero_venda"));
    // The order is by date, not by number: sale 1 on the 10th, sale 4 on the 15th, sale 2 on the
    // 31st.
    EXPECT_EQ(numeros, QStringList({QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("2")}));
}

// Uses May and June, which have sales without cash movements, to check the daily balance, its
// running sum and the percentages, including the case where the payables add up to zero.
TEST_F(RelatoriosHub, theFinancialSummaryCarriesTheBalanceDayByDayAndShowsNoShareWithoutPayables)
{
    FiltroRelatorioVendas maio = marco();
    maio.inicio = QDate(2024, 5, 1);
    maio.fim = QDate(2024, 5, 31);
    const db::Result r = ConsultaRelatorioVendas(19, maio);
    // A day appears when it has a sale or a payment: the 1st, 2nd and 3rd, not the whole month.
    ASSERT_EQ(r.rowCount(), 3);
    // The running balance adds each day to the one before: 100, then 100 - 30 = 70, then 70 + 50 =
    // 120. The 2nd has no sale, just the payable of 30,00 paid that day, so its own balance is
    // negative.
    const double saldos[] = {100.0, -30.0, 50.0}, acumulados[] = {100.0, 70.0, 120.0};
    const char* dias[] = {"Quarta-feira", "Quinta-feira", "Sexta-feira"};
    for (int l = 0; l < 3; ++l) {
        EXPECT_DOUBLE_EQ(r.value(l, coluna(r, "saldo")).toDouble(), saldos[l]) << l;
        EXPECT_DOUBLE_EQ(r.value(l, coluna(r, "acumulado")).toDouble(), acumulados[l]) << l;
        EXPECT_EQ(r.text(l, coluna(r, "dia_semana")), QString::fromUtf8(dias[l]));
    }
    // The 2nd holds the month's one payment, 30 of 30, hence the full share.
    EXPECT_DOUBLE_EQ(r.value(1, coluna(r, "percent_cpagar")).toDouble(), 100.0);

    FiltroRelatorioVendas junho = marco();
    junho.inicio = QDate(2024, 6, 1);
    junho.fim = QDate(2024, 6, 30);
    // June has no payables, so the share's divisor is zero; the query must still return rows, with
    // 0 as the share.
    const db::Result j = ConsultaRelatorioVendas(19, junho);
    ASSERT_EQ(j.rowCount(), 2);
    for (int l = 0; l < 2; ++l)
        EXPECT_EQ(j.value(l, coluna(j, "percent_cpagar")).toDouble(), 0.0) << l;
    // 10,00 of the month's 40,00 in sales.
    EXPECT_DOUBLE_EQ(j.value(0, coluna(j, "percent_creceber")).toDouble(), 25.0);
    EXPECT_EQ(j.text(0, coluna(j, "dia_semana")), QStringLiteral("Sábado"));
    EXPECT_EQ(j.text(1, coluna(j, "dia_semana")), QStringLiteral("Domingo"));
}

// Separates a code that cannot be a supplier from one that simply matches nothing. Letters get the
// validation message; a blank code and the unknown supplier 2 go on to the no-data message, worded
// differently from the one for an empty period.
TEST_F(RelatoriosHub, theSupplierReportRefusesALetterAndFindsNothingForABlankCode)
{
    const struct {
        const char* fornecedor;
        const char* mensagem;
    } casos[] = {{"abc", "Fornecedor inválido, Por favor informe um fornecedor válido"},
                 {"", "Sem dados para exibir!"},
                 {"2", "Sem dados para exibir!"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.fornecedor);
        test::PromptScope prompt;
        CapturaRelatorios captura;
        FiltroRelatorioVendas f = marco();
        // Replaces the supplier 1 that marco() fills in, which would find rows.
        f.fornecedor = QString::fromUtf8(caso.fornecedor);
        EXPECT_FALSE(backoffice::testes::Exibiu([&](auto fim) {
            ImprimeRelatorioVendas(3, f, false, QString(), backoffice::testes::Janela(), fim);
        }));
        EXPECT_EQ(prompt->texts(), QStringList{QString::fromUtf8(caso.mensagem)});
        EXPECT_TRUE(captura.exibidos.empty());
    }
}

// Prints twice from one form with the thermal option left on, to show that the choice of printer
// and layout depends on the report as well as on the option.
TEST_F(RelatoriosHub, theThermalVariantGoesToTheCashDeskPrinterWithoutTheTitle)
{
    test::TempTerminal terminal;
    // Written before the form prints, since the thermal path takes its printer name from this
    // terminal setting.
    GravaStringConfig(QStringLiteral("CAMIMPCAIXA"), QStringLiteral("BOBINA_CAIXA"), settings::caminhoConfiguracaoTerminal());
    test::PromptScope prompt;
    CapturaRelatorios captura;
    TfrmRelatorioVendas form(nullptr, 0);
    form.dtpDataInicial->setDate(kMarco1);
    form.dtpDataFinal->setDate(kMarco31);
    // Index 1 is the thermal option. It is not reset before the second print, so report 6 has to
    // fall back to A4 by itself.
    form.rgImpressora->setItemIndex(1);
    EXPECT_TRUE(testes::Exibiu([&](auto fim) { form.btImprimirClick(fim); }));
    // The counter-coupon list has no thermal variant: A4 on the default printer.
    form.cbRelatorio->setCurrentIndex(6);
    EXPECT_TRUE(testes::Exibiu([&](auto fim) { form.btImprimirClick(fim); }));
    // The captures keep the order of printing: [0] is report 0 on the thermal printer, [1] is
    // report 6.
    ASSERT_EQ(captura.exibidos.size(), 2u);
    EXPECT_EQ(captura.exibidos[0].impressora.printerName, QStringLiteral("BOBINA_CAIXA"));
    const QString bobina = captura.textoPdf(captura.exibidos[0].job);
    EXPECT_FALSE(bobina.contains(QStringLiteral("RELATÓRIO DE VENDA DE PRODUTOS")));
    EXPECT_TRUE(bobina.contains(QStringLiteral("REFRIGERANTE")));
    // Tells a roll from a sheet: A4 is 210 mm wide, so a page under 100 cannot be the A4 layout
    // sent to the other printer.
    EXPECT_LT(captura.exibidos[0].job.page(0).size.width(), 100.0);
    EXPECT_TRUE(captura.exibidos[1].impressora.printerName.isEmpty());
}

// Walks one form through several reports, so each step checks that the filters of the previous
// report are switched off as well as that the new ones are switched on.
TEST_F(RelatoriosHub, theFormEnablesTheFiltersEachReportTakes)
{
    test::PromptScope prompt;
    // The second constructor argument is the report selected on opening.
    TfrmRelatorioVendas form(nullptr, 15);
    EXPECT_EQ(form.cbRelatorio->currentIndex(), 15);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Relatórios"));
    // Positions 0 to 28, matching the indices of kCasosHub plus report 26.
    EXPECT_EQ(form.cbRelatorio->count(), 29);
    const struct {
        int indice;
        // In order: rgFiltro, gbFiltroNFe, cbFiltroCategoria and edCodigofornecedor.
        bool tipo, nfe, categoria, fornecedor;
    } casos[] = {{0, true, false, true, false},  {3, true, false, false, true},   {4, true, false, false, false},
                 {5, false, false, false, false}, {15, false, true, false, false}, {16, false, true, false, false},
                 {20, false, false, true, false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.indice);
        // Changing the selection is what updates the enabled state; moving from report 0 to 3, for
        // instance, must disable the category and enable the supplier.
        form.cbRelatorio->setCurrentIndex(c.indice);
        EXPECT_EQ(form.rgFiltro->isEnabled(), c.tipo);
        EXPECT_EQ(form.gbFiltroNFe->isEnabled(), c.nfe);
        EXPECT_EQ(form.cbFiltroCategoria->isEnabled(), c.categoria);
        EXPECT_EQ(form.edCodigofornecedor->isEnabled(), c.fornecedor);
    }
}

// Covers the path in which the issuing side asks for a report by index and gets a PDF file instead
// of a preview. The outcome comes back through the callback, so the caller can tell a written file
// from a period without data.
TEST_F(RelatoriosHub, theArchiveExportsTheInvoiceListsAsPdfAndAnEmptyMonthWritesNothing)
{
    // Has to run before GeraRelatorioCFe: the issuing module reaches these lists through the
    // registration, which the loop below confirms index by index.
    registrarRelatoriosCFe();
    for (int indice : {10, 11, 15, 16})
        EXPECT_TRUE(issuing::RelatorioCFeRegistrado(indice)) << indice;
    QTemporaryDir pasta;
    test::PromptScope prompt;
    // The subfolders do not exist in the new temporary directory, so generating the file includes
    // creating them.
    const QString pdf = pasta.filePath(QStringLiteral("NFe/202403/NFeVenda_03_2024.pdf"));
    ASSERT_EQ(backoffice::testes::FimDoRelatorio([&](auto fim) {
        // A CFOP of "0" means no filter: the authorised invoice, whose CFOP is 5102, is listed
        // here, while "6102" below finds nothing.
        issuing::GeraRelatorioCFe(15, kMarco1, kMarco31, QStringLiteral("NFE"), true, pdf, QStringLiteral("0"), backoffice::testes::Janela(), fim);
        }),
              issuing::FimRelatorioCFe::Gerado);
    const QString texto = report::testing::pdfPageText(pdf, 1);
    for (const char* esperado : {"RELATÓRIO DE NOTA FISCAL DE SAÍDA", "SITUAÇÃO: Autorizadas", "PERÍODO: 01/03/2024 a 31/03/2024",
                                 "MARIA SILVA", "100,00"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    // A CFOP the month has none of, and an empty month: false and no file.
    const QString outro = pasta.filePath(QStringLiteral("NFe/202403/cfop.pdf"));
    EXPECT_EQ(backoffice::testes::FimDoRelatorio([&](auto fim) {
        issuing::GeraRelatorioCFe(15, kMarco1, kMarco31, QStringLiteral("NFE"), true, outro, QStringLiteral("6102"), backoffice::testes::Janela(),
                                  fim);
        }),
              issuing::FimRelatorioCFe::SemDados);
    // The outcome alone is not enough; a file without rows must not be left behind for the archive
    // to pick up.
    EXPECT_FALSE(QFile::exists(outro));
    const QString vazio = pasta.filePath(QStringLiteral("NFe/202402/NFeCancelamento_02_2024.pdf"));
    EXPECT_EQ(backoffice::testes::FimDoRelatorio([&](auto fim) {
        // Report 16 lists cancelled invoices. The fixture's one for this company is of March 6th,
        // so February, with its 29 days in 2024, is empty.
        issuing::GeraRelatorioCFe(16, QDate(2024, 2, 1), QDate(2024, 2, 29), QStringLiteral("NFE"), true, vazio,
                                  QStringLiteral("0"), backoffice::testes::Janela(), fim);
        }),
              issuing::FimRelatorioCFe::SemDados);
    EXPECT_FALSE(QFile::exists(vazio));
    // Covers all three exports: having no data is reported through the outcome and not with a
    // message, unlike the same situation when printing from the hub.
    EXPECT_TRUE(prompt->calls().isEmpty());
}

// The purchase invoices run once the incoming invoices' tables are in the schema.
TEST_F(RelatoriosHub, purchaseInvoicesAreTheLaunchedOnesEnteredInThePeriod)
{
    // to_regclass gives null for an unknown table instead of raising an error, so the test can
    // skip cleanly.
    if (test::nulo(QStringLiteral("select to_regclass('nota_entrada')")))
        GTEST_SKIP() << "as tabelas de notas de entrada ainda não existem neste esquema";
    // Each row tests one rule. Invoice 1 enters on the last day and counts; 2 was issued in March
    // but enters on April 1st, so the entry date decides; 3 has situation 0; 4 is company 2's.
    // That leaves one invoice of 50,00. The rows stay in the shared database, and this is the
    // fixture's last test in file order.
    test::execSql(QStringLiteral(
        "insert into nota_entrada (id_nota_entrada, id_empresa, id_fornecedor, id_usuario, id_situacao, numero, serie,"
        "  data_emissao, data_entrada, cfop, valor_total) values"
        "  (1, 1, 1, 101, 1, 500, 1, '2024-03-30', '2024-03-31', '1102', 50.00),"
        "  (2, 1, 1, 101, 1, 501, 1, '2024-03-31', '2024-04-01', '1102', 30.00),"
        "  (3, 1, 1, 101, 0, 502, 1, '2024-03-10', '2024-03-10', '1102', 10.00),"
        "  (4, 2, 1, 101, 1, 900, 1, '2024-03-10', '2024-03-10', '1102', 777.77);"));
    test::PromptScope prompt;
    CapturaRelatorios captura;
    ASSERT_TRUE(backoffice::testes::Exibiu([&](auto fim) {
        ImprimeRelatorioVendas(26, marco(), false, QString(), backoffice::testes::Janela(), fim);
    }));
    const QString texto = captura.textoPdf(captura.exibidos.at(0).job);
    EXPECT_TRUE(texto.contains(QStringLiteral("LISTAGEM DE NOTAS DE COMPRAS")));
    EXPECT_TRUE(CapturaRelatorios::linha(texto, QStringLiteral("TOTAL")).contains(QStringLiteral("50,00"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("QUANTIDADE: 1")));
}

}  // namespace
}  // namespace qvx::backoffice

namespace qvx::backoffice {
namespace {

// Report 1's captions stand apart on its pages, each whole in its own box, and the count under
// a long list has its thousands separator.
TEST(RelatoriosHubTextos, captionsStandApartAndTheCountReadsWithItsSeparator)
{
    // Generates the rows in the query itself, with the column names report 1's layout reads, so no
    // tables are needed. The dates run from March 1st to 28th, as n % 28 gives 0 to 27, and 1500
    // rows are enough for several pages and a four-digit count.
    const db::Result linhas = test::testConnection().exec(QStringLiteral(
        "select lpad(n::text, 6, '0') as mat_004, 'PRODUTO ' || n as mat_003, 1.0::float8 as qtdevenda,"
        " 10.0::float8 as vlrvenda, 0.5::float8 as desconto, 0.25::float8 as acrescimo,"
        " date '2025-03-01' + n % 28 as data_venda, 'BEBIDAS' as cat_002 from generate_series(1, 1500) n"));
    FiltroRelatorioVendas f;
    f.inicio = QDate(2025, 3, 1);
    f.fim = QDate(2025, 3, 31);
    report::ReportJob job;
    // Builds the document straight from the layout and the rows, without the window or the
    // preview, so the page items can be inspected with their boxes.
    job.add(DocumentoLista(DesenhoRelatorioVendas(1, f, false), linhas));
    // Ensures that the first and last pages examined below are different ones.
    ASSERT_GT(job.pageCount(), 1);
    for (int p : {0, job.pageCount() - 1}) {
        QList<QRectF> legendas;
        for (const auto& item : job.page(p).items)
            if (const auto* texto = std::get_if<report::TextItem>(&item))
                for (const char* legenda : {"DESCONTO", "ACRÉSCIMO", "VALOR", "QTDE"})
                    if (texto->lines == QStringList{QString::fromUtf8(legenda)}) {
                        // An item marked to clip could lose part of its caption when its box is
                        // too narrow.
                        EXPECT_FALSE(texto->clip) << legenda << " is cut";
                        legendas << texto->box;
                    }
        // Checked before the gaps: with a caption missing, the remaining ones would stand further
        // apart and pass.
        ASSERT_EQ(legendas.size(), 4) << "page " << p;
        // Page items need not come in left-to-right order, so the boxes are sorted by left edge
        // before neighbours are compared.
        std::sort(legendas.begin(), legendas.end(), [](const QRectF& a, const QRectF& b) { return a.left() < b.left(); });
        // Measures from the right edge of one box to the left edge of the next: a box ending at
        // 100 needs its neighbour at 101.9 or beyond. Overlapping boxes give a negative gap and
        // fail too.
        for (int i = 1; i < legendas.size(); ++i)
            EXPECT_GE(legendas[i].left() - legendas[i - 1].right(), 1.9) << "page " << p;
    }
    // The count closes the list, so it is looked for on the last page, as an item whose whole text
    // is the caption with a dot between the thousands.
    bool contagem = false;
    for (const auto& item : job.page(job.pageCount() - 1).items)
        if (const auto* texto = std::get_if<report::TextItem>(&item))
            contagem = contagem || texto->lines == QStringList{QStringLiteral("QUANTIDADE: 1.500")};
    EXPECT_TRUE(contagem);
}

}  // namespace
}  // namespace qvx::backoffice
