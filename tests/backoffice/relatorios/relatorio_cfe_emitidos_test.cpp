// The fiscal-coupon lists of the report hub on a real database: which documents a month
// holds (state, cancellation key, type, company, the period's edges), the products' totals
// per CSOSN of the same documents, the PDF export, and the report numbers the monthly
// archive can ask for.

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "backoffice/relatorios/relatorio_cfe_emitidos.h"
#include "fiscal/issuing/relatorio_cfe.h"
#include "platform/report/report_job.h"
#include "platform/report/report_test_tools.h"
#include "relatorios_fixture.h"
#include "shell/rec_proj.h"
#include "support/dados_negocio.h"
#include "support/scripted_prompt.h"
#include "support/test_database.h"

namespace qvx::backoffice {
namespace {

// Both dates count as whole days: the fixture stamps coupon 101 at midnight of the 1st and coupon
// 102 at 23:59:59 of the 31st, and the December list must hold both.
const QDate kInicio(2025, 12, 1);
const QDate kFim(2025, 12, 31);

// Company 1's documents around December 2025: each sale is (number, coupon, type, state,
// emission, access key, cancellation key, customer), with items of CSOSN 102 and 500.
class RelatorioCFe : public ::testing::Test {
protected:
    // Runs once for the suite, so the tests share these rows and only read them; a test that wrote
    // to them would change what the later ones see.
    static void SetUpTestSuite()
    {
        test::empresasLimpas();
        // The PDF test looks for this name on the page, so the two texts have to change together.
        RecProj.sEmp = QStringLiteral("Empresa Um");
        // Sale 1 also carries a 50.00 item in state 2, which the totals must leave out, and sale 2
        // spells its type 'sat', which must still match 'SAT'. Company 2 repeats the keys of sale
        // 1 and product 1, so a join that forgot the company would let its 15.00 in.
        test::execSql(QStringLiteral(
            "insert into clientes (cli_001, emp_001, cli_002) values (7, 1, 'MARIA SILVA');"
            "insert into materiais (mat_001, emp_001, mat_003, cso_codigo) values"
            "  (1, 1, 'REFRIGERANTE', 102), (2, 1, 'LANCHE', 500), (1, 2, 'OUTRA', 102);"
            "insert into venda (ven_001, emp_001, ven_024, sit_001, numero_cupom, tipofiscal, ven_037, ven_038,"
            "  ven_034, cli_001, nome_cliente, ven_009) values"
            "  (1, 1, 'P', 1, 101, 'SAT', '2025-12-01 00:00:00', 'K1', null, null, 'JOSE', 10.00),"
            "  (2, 1, 'B', 1, 102, 'sat', '2025-12-31 23:59:59', 'K2', null, 7, null, 25.50),"
            "  (3, 1, 'P', 2, 103, 'SAT', '2025-12-10 12:00:00', 'K3', 'C3', null, null, 7.00),"
            "  (4, 1, 'P', 2, 104, 'SAT', '2025-12-11 12:00:00', 'K4', null, null, null, 8.00),"   // cancelled without key
            "  (5, 1, 'P', 1, 105, 'SAT', '2025-12-12 12:00:00', 'K5', 'C5', null, null, 9.00),"   // closed with a key
            "  (6, 1, 'P', 1, 106, 'SAT', '2026-01-01 00:00:00', 'K6', null, null, null, 11.00),"  // next month
            "  (7, 1, 'P', 1, 107, 'SAT', '2025-11-30 23:59:59', 'K7', null, null, null, 12.00),"  // last month
            "  (8, 1, 'P', 1, 108, 'NFCE', '2025-12-05 12:00:00', 'K8', null, null, null, 13.00),"
            "  (9, 1, 'P', 1, 109, 'SAT', '2025-12-06 12:00:00', null, null, null, null, 14.00),"  // no key
            "  (1, 2, 'P', 1, 201, 'SAT', '2025-12-07 12:00:00', 'K21', null, null, null, 15.00);"
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_005, sit_001) values"
            "  (1, 1, 1, 1, 1, 4.00, 4), (1, 1, 2, 2, 1, 6.00, 4), (1, 1, 3, 2, 1, 50.00, 2),"
            "  (1, 2, 1, 2, 1, 25.50, 1),"
            "  (1, 3, 1, 1, 1, 7.00, 4), (1, 4, 1, 1, 1, 8.00, 4), (1, 5, 1, 1, 1, 9.00, 4),"
            "  (1, 6, 1, 1, 1, 11.00, 4), (1, 8, 1, 1, 1, 13.00, 4), (2, 1, 1, 1, 1, 15.00, 4);"));
    }

    // Values stay in row order, so the comparisons check the sorting as well as the content; a
    // result without rows gives an empty list.
    static QStringList coluna(const db::Result& r, const char* nome)
    {
        QStringList valores;
        for (int l = 0; l < r.rowCount(); ++l)
            valores << r.text(l, r.columnIndex(QLatin1String(nome)));
        return valores;
    }
};

TEST_F(RelatorioCFe, theIssuedListHoldsTheValidDocumentsOfTheMonthTypeAndCompanyWithTheirCsosnTotals)
{
    const DadosCFeEmitidos dados = ConsultaCFeEmitidos(6, kInicio, kFim, QStringLiteral("SAT"));
    // Coupons 103 and 104 are in state 2, 105 has a cancellation key, 106 and 107 lie outside the
    // month, 108 is of another type, 109 has no access key and 201 belongs to company 2.
    EXPECT_EQ(coluna(dados.dbCFeEmitidos, "nro_cupom"), QStringList({QStringLiteral("101"), QStringLiteral("102")}));
    // Sale 1 has no customer key and shows the name stored on the sale itself; sale 2 has no such
    // name and takes it from customer 7.
    EXPECT_EQ(coluna(dados.dbCFeEmitidos, "nome_cliente"), QStringList({QStringLiteral("JOSE"), QStringLiteral("MARIA SILVA")}));
    EXPECT_EQ(coluna(dados.dbCFeEmitidos, "valor"), QStringList({QStringLiteral("10.00"), QStringLiteral("25.50")}));
    EXPECT_EQ(coluna(dados.dbCFeEmitidosItens, "cso_codigo"), QStringList({QStringLiteral("102"), QStringLiteral("500")}));
    // CSOSN 102 gets sale 1's 4.00, and 500 gets 6.00 + 25.50 = 31.50, without the 50.00 item in
    // state 2.
    EXPECT_EQ(coluna(dados.dbCFeEmitidosItens, "total"), QStringList({QStringLiteral("4.0000"), QStringLiteral("31.5000")}));

    // Coupon 106 is stamped at midnight of 1 January: absent from December above and present here,
    // it belongs to exactly one of the two months.
    const DadosCFeEmitidos janeiro = ConsultaCFeEmitidos(23, QDate(2026, 1, 1), QDate(2026, 1, 31), QStringLiteral("SAT"));
    EXPECT_EQ(coluna(janeiro.dbCFeEmitidos, "nro_cupom"), QStringList{QStringLiteral("106")});
}

TEST_F(RelatorioCFe, theCancelledListHoldsTheDocumentsCancelledWithAKeyAndTotalsTheirOwnItems)
{
    const DadosCFeEmitidos dados = ConsultaCFeEmitidos(7, kInicio, kFim, QStringLiteral("SAT"));
    // It takes both state 2 and a cancellation key: 104 has the state without the key, and 105 has
    // the key but is closed.
    EXPECT_EQ(coluna(dados.dbCFeEmitidos, "nro_cupom"), QStringList{QStringLiteral("103")});
    // Sale 3's single item; sale 4's 8.00 and sale 5's 9.00 would show here if the totals did not
    // use the list's own conditions.
    EXPECT_EQ(coluna(dados.dbCFeEmitidosItens, "total"), QStringList{QStringLiteral("7.0000")});
    // The one NFCE document, 108, is closed, so the cancelled list of that type is empty.
    EXPECT_TRUE(ConsultaCFeEmitidos(9, kInicio, kFim, QStringLiteral("NFCE")).dbCFeEmitidos.rowCount() == 0);
}

TEST_F(RelatorioCFe, thePdfShowsTheListItsTotalAndTheCsosnTotalsAndAnEmptyMonthGivesNone)
{
    QTemporaryDir pasta;
    // The test creates none of these subfolders, so the report has to make them before it writes
    // the file.
    const QString pdf = pasta.filePath(QStringLiteral("CFeVenda/2025/12/Enviados_12_2025.pdf"));
    test::PromptScope prompt;
    // The outcome comes through the callback, not as a return value; the assertion stops the test
    // here, since without a generated file there is no page to read.
    ASSERT_EQ(backoffice::testes::FimDoRelatorio([&](auto fim) {
        backoffice::GeraRelatorioCFe(6, kInicio, kFim, QStringLiteral("SAT"), true, pdf, QStringLiteral("0"), backoffice::testes::Janela(), fim);
        }),
              issuing::FimRelatorioCFe::Gerado);
    const QString texto = report::testing::pdfPageText(pdf, 1);
    // Amounts are printed with a decimal comma: 35,50 is the list's total, 10.00 + 25.50, and
    // 31,50 is the product total of CSOSN 500.
    for (const char* esperado : {"RELATÓRIO DE CFe EMITIDOS (SAT)", "Empresa Um", "PERÍODO: 01/12/2025 a 31/12/2025",
                                 "Nº CUPOM", "DT. EMISSÃO", "CLIENTE", "101", "01/12/2025 00:00:00", "MARIA SILVA",
                                 "25,50", "TOTAL", "35,50", "VALORES DE PRODUTOS POR CSOSN", "TOTAL PRODUTOS", "500",
                                 "31,50"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();

    // No sale in the fixture has the type MFE, so this list is empty whatever the period.
    const QString vazio = pasta.filePath(QStringLiteral("CFeCanc/2025/12/Cancelados_12_2025.pdf"));
    EXPECT_EQ(backoffice::testes::FimDoRelatorio([&](auto fim) {
        backoffice::GeraRelatorioCFe(24, kInicio, kFim, QStringLiteral("MFE"), true, vazio, QStringLiteral("0"), backoffice::testes::Janela(), fim);
        }),
              issuing::FimRelatorioCFe::SemDados);
    EXPECT_FALSE(QFile::exists(vazio));
    // Writing to a file is silent even without data: the outcome tells the caller, and no message
    // waits for an answer.
    EXPECT_TRUE(prompt->calls().isEmpty());

    // Asked for on screen, an empty month says so instead of showing an empty preview.
    EXPECT_EQ(backoffice::testes::FimDoRelatorio([&](auto fim) {
        backoffice::GeraRelatorioCFe(24, kInicio, kFim, QStringLiteral("MFE"), false, {}, QStringLiteral("0"), backoffice::testes::Janela(), fim);
        }),
              issuing::FimRelatorioCFe::SemDados);
    // The prompt has recorded since the start of the test, so a single text also shows that the
    // two file runs added none.
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("Sem dados no período selecionado!")});
}

TEST_F(RelatorioCFe, aLongListRepeatsTheCouponCaptionsOnEveryPageAndTheCsosnSectionComesOnce)
{
    db::Connection& conexao = test::testConnection();
    // Both results are built by plain selects with the column names the document reads, so the
    // length of the list does not depend on the fixture: 150 rows of 1.00 make the total of
    // 150.00.
    DadosCFeEmitidos dados{
        conexao.exec(QStringLiteral("select n as nro_cupom, n as id_venda, timestamp '2025-12-01 10:00' as data_emissao,"
                                    " 'CONSUMIDOR ' || n as nome_cliente, 1.00 as valor, 'P' as ven_024"
                                    " from generate_series(1, 150) n")),
        conexao.exec(QStringLiteral("select 102 as cso_codigo, 150.00 as total")),
    };
    report::ReportJob job;
    job.add(DocumentoCFeEmitidos(QStringLiteral("RELATÓRIO DE CFe EMITIDOS (SAT)"), kInicio, kFim, dados));
    // Three pages give at least one that is neither the first nor the last, where a caption
    // printed just at the start would be missing.
    ASSERT_GE(job.pageCount(), 3);
    int secoesCsosn = 0;
    for (int p = 0; p < job.pageCount(); ++p) {
        const QString texto = report::testing::allText(job.page(p));
        SCOPED_TRACE(p + 1);
        EXPECT_TRUE(texto.contains(QStringLiteral("RELATÓRIO DE CFe EMITIDOS (SAT)")));
        // The two must agree in both directions: a page with customer rows needs the captions, and
        // a page left with just the closing section must not show them.
        EXPECT_EQ(texto.contains(QStringLiteral("Nº CUPOM")), texto.contains(QStringLiteral("CONSUMIDOR ")));
        secoesCsosn += int(texto.count(QStringLiteral("VALORES DE PRODUTOS POR CSOSN")));
    }
    EXPECT_EQ(secoesCsosn, 1);
    // The last page has to carry the total of 150,00, so the end of the document is not cut off by
    // the page breaks.
    EXPECT_TRUE(report::testing::allText(job.page(job.pageCount() - 1)).contains(QStringLiteral("150,00")));
}

TEST(RelatoriosRegistrados, theArchiveCanAskForTheCouponListsAndTheInvoiceLists)
{
    // The lookups below read what this call registers, so it has to come first.
    registrarRelatoriosCFe();
    for (int indice : {6, 7, 8, 9, 10, 11, 15, 16, 23, 24})
        EXPECT_TRUE(issuing::RelatorioCFeRegistrado(indice)) << indice;
    for (int indice : {0, 12, 19})
        EXPECT_FALSE(issuing::RelatorioCFeRegistrado(indice)) << indice;
    // The number chooses the wording, here the cancelled list, and the document type is put in
    // brackets after it.
    EXPECT_EQ(TituloRelatorioCFe(9, QStringLiteral("NFCE")), QStringLiteral("RELATÓRIO DE CFe CANCELADOS (NFCE)"));
}

}  // namespace
}  // namespace qvx::backoffice
