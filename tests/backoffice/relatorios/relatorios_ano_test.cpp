// A year of a mid-size shop's sales (20,000 products, 100,000 sale items, made by
// generate_series) through reports 0 and 1 and the customer history: the plans the server
// reports show no sort or aggregate spilled to disk, no JIT and no subquery run per row; the
// rows, the pages and the PDF are made beside the window, and a modal screen opened while the
// rows are read holds none of it up. And on a small fixture: report 1's fee is the sales'
// service fee, and the ABC grid's headings are the printout's.

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QApplication>
#include <QPrinter>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <map>
#include <mutex>
#include <thread>

#include "backoffice/relatorios/consulta_relatorio.h"
#include "backoffice/relatorios/geracao_relatorio.h"
#include "backoffice/relatorios/frm_relatorio_historico_vendas_cliente.h"
#include "backoffice/relatorios/frm_relatorios_simples.h"
#include "backoffice/relatorios/relatorio_cfe_emitidos.h"
#include "backoffice/relatorios/relatorios_clientes.h"
#include "backoffice/relatorios/relatorios_vendas.h"
#include "platform/ao_lado.h"
#include "platform/report/report_preview.h"
#include "shell/configuracao/grupo_opcoes.h"
#include "shell/forms/grade_model.h"
#include "shell/rec_proj.h"
#include "relatorios_fixture.h"
#include "support/dados_negocio.h"
#include "support/scripted_modal.h"
#include "support/scripted_prompt.h"
#include "support/sessoes_servidor.h"
#include "support/test_database.h"

namespace qvx::test {
namespace {

using namespace backoffice;

// What a plan shows of work gone to disk, JIT and per-row subqueries.
struct LeituraPlano {
    qint64 blocosTemporarios = 0;
    QStringList derramados;  // nodes that sorted or hashed on disk
    bool jit = false;
    int subplanos = 0;
};

void lePlano(const QJsonObject& no, LeituraPlano& l)
{
    l.blocosTemporarios += no.value(QLatin1String("Temp Written Blocks")).toInteger();
    const QString tipo = no.value(QLatin1String("Node Type")).toString();
    if (no.value(QLatin1String("Sort Space Type")).toString() == QLatin1String("Disk")
        || no.value(QLatin1String("HashAgg Batches")).toInteger() > 1 || no.value(QLatin1String("Disk Usage")).toInteger() > 0)
        l.derramados << tipo;
    if (no.value(QLatin1String("Parent Relationship")).toString() == QLatin1String("SubPlan"))
        ++l.subplanos;
    for (const QJsonValue& filho : no.value(QLatin1String("Plans")).toArray())
        lePlano(filho.toObject(), l);
}

LeituraPlano leitura(const QString& json)
{
    LeituraPlano l;
    const QJsonObject topo = QJsonDocument::fromJson(json.toUtf8()).array().at(0).toObject();
    l.jit = topo.contains(QLatin1String("JIT"));
    lePlano(topo.value(QLatin1String("Plan")).toObject(), l);
    return l;
}

class RelatoriosAno : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        testConnection();
        empresasLimpas();
        testes::PreencheAnoDeVendas();
    }
    void SetUp() override
    {
        RecProj.iEmp = 1;
        setObservadorPlanoRelatorio([this](const QString& plano) { planos << plano; });
    }
    void TearDown() override { setObservadorPlanoRelatorio({}); }

    QStringList planos;
};

TEST_F(RelatoriosAno, AYearOfSalesRunsWithNothingSpilledNoJitAndNoSubqueryPerRow)
{
    FiltroRelatorioVendas vendas;
    vendas.inicio = QDate(2025, 1, 1);
    vendas.fim = QDate(2025, 12, 31);
    FiltroHistoricoVendas historico;
    historico.inicio = vendas.inicio;
    historico.fim = vendas.fim;
    const struct {
        const char* relatorio;
        std::function<db::Result()> consulta;
        int linhasMinimas;
    } casos[] = {
        {"produtos vendidos", [&] { return ConsultaRelatorioVendas(0, vendas); }, 15000},
        {"produtos por data", [&] { return ConsultaRelatorioVendas(1, vendas); }, 90000},
        {"histórico de clientes", [&] { return ConsultaHistoricoVendas(historico); }, 10000},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.relatorio);
        planos.clear();
        const db::Result r = c.consulta();
        EXPECT_GE(r.rowCount(), c.linhasMinimas);
        ASSERT_EQ(planos.size(), 1);
        const LeituraPlano l = leitura(planos.front());
        EXPECT_FALSE(l.jit);
        EXPECT_EQ(l.derramados, QStringList{});
        EXPECT_EQ(l.blocosTemporarios, 0);
        EXPECT_EQ(l.subplanos, 0);
    }
    // the settings were the reports' transactions' own: the connection keeps its own
    EXPECT_EQ(texto(QStringLiteral("select (setting = reset_val)::text from pg_settings where name = 'jit'")),
              QStringLiteral("true"));
    EXPECT_NE(texto(QStringLiteral("select current_setting('work_mem')")), QString::fromLatin1(kMemoriaRelatorio));
}

// The hub reads a report's rows on a thread and connection of their own; cancelled from the
// progress dialog, nothing is shown and no statement or transaction is left on the server.
TEST_F(RelatoriosAno, TheHubReadsTheRowsBesideTheWindowAndACancelLeavesNothingBehind)
{
    PromptScope prompt;
    testes::CapturaRelatorios captura;
    std::thread::id leitura;
    setObservadorPlanoRelatorio([&](const QString&) { leitura = std::this_thread::get_id(); });
    FiltroRelatorioVendas f;
    f.inicio = f.fim = QDate(2025, 3, 1);
    ASSERT_TRUE(backoffice::testes::Exibiu([&](auto fim) { ImprimeRelatorioVendas(1, f, false, {}, backoffice::testes::Janela(), fim); }));
    EXPECT_NE(leitura, std::thread::id());
    EXPECT_NE(leitura, std::this_thread::get_id()) << "the rows were read on the window's thread";
    ASSERT_EQ(captura.exibidos.size(), 1u);

    ModalScope modal;
    bool dialogo = false;
    modal.answerAs<TfrmProgressoRelatorio>([&](TfrmProgressoRelatorio& d) {
        dialogo = true;
        d.reject();
    });
    EsperaSemDialogoRelatorio = std::chrono::milliseconds(0);
    f.fim = QDate(2025, 12, 31);
    const bool mostrou = backoffice::testes::Exibiu([&](auto fim) {
        ImprimeRelatorioVendas(1, f, false, {}, backoffice::testes::Janela(), fim);
    });
    EsperaSemDialogoRelatorio = std::chrono::milliseconds(300);
    EXPECT_TRUE(dialogo);
    EXPECT_FALSE(mostrou);
    EXPECT_EQ(captura.exibidos.size(), 1u);
    EXPECT_EQ(prompt->texts(), QStringList{});
    // The cancel returns at once and the worker ends on its own: it may still be opening its
    // connection, whose session the server lists only afterwards. So first the worker's end
    // (its connection closed with it), then the server's end of that session, each given up
    // only after a minute; a worker that kept its session would fail the second wait.
    ASSERT_TRUE(ateQue([] { return TrabalhosAoLadoEmCurso() == 0; })) << "o trabalho ao lado não terminou";
    EXPECT_TRUE(semOutrasSessoes()) << outrasSessoes(testConnection()) << " sessão(ões) deixada(s) no servidor";
}

// The customer history screen reads its sales beside the window too; a cancel keeps the grid
// as it was and prints nothing.
TEST_F(RelatoriosAno, TheCustomerHistoryReadsItsSalesBesideTheWindow)
{
    PromptScope prompt;
    testes::CapturaRelatorios captura;
    std::thread::id leitura;
    setObservadorPlanoRelatorio([&](const QString&) {
        if (leitura == std::thread::id())
            leitura = std::this_thread::get_id();
    });
    TfrmRelatorioHistoricoVendasCliente tela(nullptr);
    tela.dtpDataInicial->setDate(QDate(2025, 3, 1));
    tela.dtpDataFinal->setDate(QDate(2025, 3, 1));
    ASSERT_TRUE(testes::Exibiu([&](auto fim) { tela.btFiltrarClick(fim); }));
    setObservadorPlanoRelatorio({});
    EXPECT_NE(leitura, std::thread::id());
    EXPECT_NE(leitura, std::this_thread::get_id()) << "the sales were read on the window's thread";
    const QString vendas = tela.lbNroVendas->text();
    EXPECT_NE(vendas, QStringLiteral("Nro. vendas: 0"));

    ModalScope modal;
    modal.answerAs<TfrmProgressoRelatorio>([](TfrmProgressoRelatorio& d) { d.reject(); });
    EsperaSemDialogoRelatorio = std::chrono::milliseconds(0);
    tela.dtpDataFinal->setDate(QDate(2025, 12, 31));
    const bool imprimiu = testes::Exibiu([&](auto fim) { tela.btImprimirClick(fim); });
    EsperaSemDialogoRelatorio = std::chrono::milliseconds(300);
    EXPECT_FALSE(imprimiu);
    EXPECT_EQ(tela.lbNroVendas->text(), vendas);
    EXPECT_TRUE(captura.exibidos.empty());
    EXPECT_EQ(prompt->texts(), QStringList{});
}

// The hub's PDF, exported from the preview or written by the monthly archive: its rows, its
// pages and the file are each made beside the window.
TEST_F(RelatoriosAno, TheReportsPdfIsMadeBesideTheWindow)
{
    PromptScope prompt;
    std::mutex trava;
    std::map<EtapaRelatorio, std::thread::id> etapas;
    setObservadorEtapaRelatorio([&](EtapaRelatorio e) {
        const std::lock_guard<std::mutex> guarda(trava);
        etapas[e] = std::this_thread::get_id();
    });
    const auto foraDaJanela = [&](std::initializer_list<EtapaRelatorio> quais) {
        const std::lock_guard<std::mutex> guarda(trava);
        QStringList naJanela;
        for (EtapaRelatorio e : quais)
            if (!etapas.count(e) || etapas[e] == std::this_thread::get_id())
                naJanela << QString::number(int(e));
        etapas.clear();
        return naJanela;
    };
    QTemporaryDir pasta;

    // "print to file" from the preview of report 1
    const QString exportado = pasta.filePath(QStringLiteral("produtos.pdf"));
    bool exportou = false;
    QTimer procura;
    procura.setInterval(20);
    QObject::connect(&procura, &QTimer::timeout, [&] {
        auto* previa = qobject_cast<report::ReportPreview*>(QApplication::activeModalWidget());
        if (!previa)
            return;
        procura.stop();
        QObject::connect(previa, &report::ReportPreview::printFinished, previa, [&, previa](bool feito) {
            exportou = feito;
            previa->reject();
        });
        previa->printer()->setOutputFileName(exportado);
        previa->print();
    });
    procura.start();
    FiltroRelatorioVendas f;
    f.inicio = QDate(2025, 3, 1);
    f.fim = QDate(2025, 3, 31);
    ASSERT_TRUE(backoffice::testes::Exibiu([&](auto fim) { ImprimeRelatorioVendas(1, f, false, {}, backoffice::testes::Janela(), fim); }));
    EXPECT_TRUE(exportou);
    EXPECT_EQ(foraDaJanela({EtapaRelatorio::Leitura, EtapaRelatorio::Paginas, EtapaRelatorio::Pdf}), QStringList{});
    EXPECT_TRUE(report::testing::pdfPageText(exportado, 1).contains(QStringLiteral("PRODUTO")));

    // the monthly archive's list of a month's NFC-e
    execSql(QStringLiteral(
        "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_004, ven_037, ven_009, tipofiscal, ven_038, numero_cupom)"
        "  select 30000 + n, 1, 'P', 1, timestamp '2027-01-01 08:00' + n * interval '1 hour',"
        "         timestamp '2027-01-01 08:00' + n * interval '1 hour', 50, 'NFCE', 'chave' || n, n"
        "    from generate_series(1, 300) n"));
    const QString arquivo = pasta.filePath(QStringLiteral("arquivo/nfce.pdf"));
    EXPECT_EQ(backoffice::testes::FimDoRelatorio([&](auto fim) {
        backoffice::GeraRelatorioCFe(8, QDate(2027, 1, 1), QDate(2027, 1, 31), QStringLiteral("NFCE"), true, arquivo,
                                     QStringLiteral("0"), backoffice::testes::Janela(), fim);
        }),
              issuing::FimRelatorioCFe::Gerado);
    setObservadorEtapaRelatorio({});
    EXPECT_EQ(foraDaJanela({EtapaRelatorio::Leitura, EtapaRelatorio::Paginas, EtapaRelatorio::Pdf}), QStringList{});
    EXPECT_TRUE(report::testing::pdfPageText(arquivo, 1).contains(QStringLiteral("RELATÓRIO DE CFe EMITIDOS (NFCE)")));
    EXPECT_EQ(prompt->texts(), QStringList{});
}

// Report 1's fee is the service fee of the sales of each time stamp, not their surcharges.
TEST_F(RelatoriosAno, ReportOnesFeeIsTheServiceFeeOfItsSales)
{
    execSql(QStringLiteral(
        "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_004, ven_008, ven_031) values"
        "  (20001, 1, 'M', 1, '2026-02-01 12:00', 12.50, 12.50),"   // a table: 10 % fee
        "  (20002, 1, 'B', 1, '2026-02-02 12:00', 7.00, 0),"        // a counter sale's surcharge
        "  (20003, 1, 'M', 1, '2026-02-01 12:00', 3.00, 1.00);"     // same stamp: fee 1 of 3 charged
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) values"
        "  (1, 20001, 1, 1, 1, 125, 125, 4), (1, 20002, 1, 2, 1, 70, 70, 4), (1, 20003, 1, 1, 1, 10, 10, 4);"));
    FiltroRelatorioVendas f;
    f.inicio = QDate(2026, 2, 1);
    f.fim = QDate(2026, 2, 28);
    const db::Result r = ConsultaRelatorioVendas(1, f);
    QStringList linhas;
    for (int l = 0; l < r.rowCount(); ++l)
        linhas << r.text(l, r.columnIndex(QStringLiteral("data_venda"))) + QLatin1Char(' ') +
                      QString::number(r.value(l, r.columnIndex(QStringLiteral("taxa"))).toDouble(), 'f', 2) +
                      QLatin1Char(' ') +
                      QString::number(r.value(l, r.columnIndex(QStringLiteral("totgeral"))).toDouble(), 'f', 2);
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("01/02/2026 13.50 205.00"), QStringLiteral("02/02/2026 0.00 205.00")}));
}

TEST_F(RelatoriosAno, TheAbcGridShowsThePrintoutsHeadings)
{
    PromptScope prompt;
    TfrmRelatorioABC tela(nullptr);
    tela.dtpDataInicial->setDate(QDate(2025, 3, 1));
    tela.dtpDataFinal->setDate(QDate(2025, 3, 31));
    for (int grupo : {0, 1}) {
        tela.rgAgrupar->setItemIndex(grupo);
        const std::optional<db::Result> linhas = testes::Filtrou([&](auto fim) { tela.btFiltrarClick(fim); });
        ASSERT_TRUE(linhas && linhas->rowCount() > 0);
        QStringList titulos;
        auto* modelo = tela.grRelatorio->model();
        for (int c = 0; c < modelo->columnCount(); ++c)
            if (!tela.grRelatorio->isColumnHidden(c))
                titulos << modelo->headerData(c, Qt::Horizontal).toString();
        QStringList esperados{QStringLiteral("CÓDIGO"), QStringLiteral("DESCRIÇÃO"), QStringLiteral("CATEGORIA"),
                              QStringLiteral("QTDE"),   QStringLiteral("VENDA"),     QStringLiteral("CUSTO"),
                              QStringLiteral("LUCRO"),  QStringLiteral("%"),         QStringLiteral("% CAT.")};
        titulos.sort();
        esperados.sort();
        EXPECT_EQ(titulos, esperados) << grupo;
    }
}

// A modal screen opened while the year's rows are read, and held open: the read's end still
// reaches the ABC screen, whose grid is filled while that screen stays open.
TEST_F(RelatoriosAno, TheAbcGridIsFilledWhileAModalScreenOpenedDuringTheReadStaysOpen)
{
    PromptScope prompt;
    TfrmRelatorioABC tela(nullptr);
    tela.dtpDataInicial->setDate(QDate(2025, 1, 1));
    tela.dtpDataFinal->setDate(QDate(2025, 12, 31));
    bool filtrou = false;
    bool abertaAoFiltrar = false;
    bool abertaNaLeitura = false;
    QDialog outra;
    setObservadorEtapaRelatorio([&](EtapaRelatorio etapa) {
        if (etapa != EtapaRelatorio::Leitura)
            return;
        // the modal screen opens on the window's thread before the read can end there
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                abertaNaLeitura = !filtrou;
                QTimer fecha;
                QObject::connect(&fecha, &QTimer::timeout, &outra, [&] {
                    if (filtrou)
                        outra.accept();
                });
                fecha.start(10);
                QTimer::singleShot(60000, &outra, [&] { outra.reject(); });
                outra.exec();
            },
            Qt::QueuedConnection);
    });
    tela.btFiltrarClick([&](const db::Result* linhas) {
        filtrou = linhas && linhas->rowCount() > 0;
        abertaAoFiltrar = outra.isVisible();
    });
    EXPECT_TRUE(testes::ProcessaAte([&] { return filtrou && !outra.isVisible(); }));
    setObservadorEtapaRelatorio({});
    EXPECT_TRUE(abertaNaLeitura);
    EXPECT_TRUE(filtrou);
    EXPECT_TRUE(abertaAoFiltrar) << "the rows came only once the modal screen had closed";
    EXPECT_GT(tela.grRelatorio->model()->rowCount(), 0);
}

}  // namespace
}  // namespace qvx::test
