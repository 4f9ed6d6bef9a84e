#pragma once
// What the report tests share: the jobs the reports hand to the preview, caught instead of
// a window, and a job's text as pdftotext reads its PDF.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

#include "backoffice/relatorios/saida_relatorio.h"
#include "fiscal/issuing/relatorio_cfe.h"
#include "shell/printing/progresso_ao_lado.h"
#include "shell/db/result.h"
#include "platform/report/report_job.h"
#include "platform/report/report_test_tools.h"
#include "support/eventos_ate.h"
#include "support/test_database.h"

namespace qvx::backoffice::testes {

// The stages of work beside the window (reading, pages, PDF, printing) begun while it lives,
// and how many of them began on the window's thread: one that did froze the window for its
// whole length, however fast the machine. `tambem` hears each stage too, on its thread.
class EtapasVistas {
public:
    explicit EtapasVistas(std::function<void(EtapaRelatorio)> tambem = {})
    {
        QThread* const daJanela = QThread::currentThread();
        setObservadorEtapaRelatorio([this, daJanela, tambem = std::move(tambem)](EtapaRelatorio e) {
            ++vistas_;
            if (QThread::currentThread() == daJanela)
                ++naJanela_;
            if (tambem)
                tambem(e);
        });
    }
    ~EtapasVistas() { setObservadorEtapaRelatorio({}); }
    EtapasVistas(const EtapasVistas&) = delete;
    EtapasVistas& operator=(const EtapasVistas&) = delete;

    int vistas() const { return vistas_.load(); }
    int naJanela() const { return naJanela_.load(); }

private:
    std::atomic<int> vistas_{0};
    std::atomic<int> naJanela_{0};
};

// A year of a mid-size shop in company 1, by generate_series: 20,000 products, 2,000 customers,
// ten items a sale, a sale every 52 minutes of 2025 (10,000 sales, 100,000 items), each moved
// in the cash session once.
inline void PreencheAnoDeVendas()
{
    test::execSql(QStringLiteral(
        "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
        "insert into categoria (cat_001, emp_001, cat_002) values (1, 1, 'BEBIDAS'), (2, 1, 'PRATOS');"
        "insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, mat_012, cat_001, uni_001, sit_001)"
        "  select n, 1, 'PRODUTO ' || n, lpad(n::text, 6, '0'), 5 + n % 40, 2 + n % 20, 1 + n % 2, 1, 4"
        "    from generate_series(1, 20000) n;"
        "insert into clientes (cli_001, emp_001, cli_002) select n, 1, 'CLIENTE ' || n from generate_series(1, 2000) n;"
        "insert into caixa (id_caixa, id_empresa, id_situacao) values (1, 1, 4);"
        "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_004, cli_001, ven_009, ven_008, ven_031)"
        "  select n, 1, 'B', 1, timestamp '2025-01-01 08:00' + n * interval '52 minutes', 1 + n % 2000, 100, n % 3, n % 2"
        "    from generate_series(1, 10000) n;"
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001)"
        "  select 1, 1 + (n - 1) / 10, 1 + (n - 1) % 10, 1 + (n * 7919) % 20000, 1 + n % 3, 10, 10 * (1 + n % 3), 4"
        "    from generate_series(1, 100000) n;"
        "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, id_venda)"
        "  select 1, 1, n, 'E', 100, n from generate_series(1, 10000) n;"
        "analyze materiais; analyze venda; analyze vendaitem; analyze caixaitem; analyze clientes;"));
}

struct RelatorioExibido {
    report::ReportJob job;
    report::PrintSettings impressora;
};

// While alive, every report previewed lands in `exibidos`.
class CapturaRelatorios {
public:
    CapturaRelatorios()
    {
        setExibicaoRelatorio([this](const report::ReportJob& job, const report::PrintSettings& impressora, QWidget*) {
            exibidos.push_back({job, impressora});
        });
    }
    ~CapturaRelatorios() { resetExibicaoRelatorio(); }
    CapturaRelatorios(const CapturaRelatorios&) = delete;
    CapturaRelatorios& operator=(const CapturaRelatorios&) = delete;

    // Every page of the job, through a real PDF and pdftotext.
    QString textoPdf(const report::ReportJob& job)
    {
        const QString pdf = pasta_.filePath(QStringLiteral("r%1.pdf").arg(++contador_));
        job.writePdf(pdf);
        QString texto;
        for (int p = 1; p <= job.pageCount(); ++p)
            texto += report::testing::pdfPageText(pdf, p);
        return texto;
    }
    // The line of the text that starts with `inicio` (blanks before it ignored).
    static QString linha(const QString& texto, const QString& inicio)
    {
        for (const QString& l : texto.split(QLatin1Char('\n')))
            if (l.trimmed().startsWith(inicio))
                return l.simplified();
        return {};
    }

    std::vector<RelatorioExibido> exibidos;

private:
    QTemporaryDir pasta_;
    int contador_ = 0;
};

// The window a report called outside its screen belongs to (work beside the window always
// names one); never shown, it lives as long as the test program.
inline QWidget& Janela()
{
    static QWidget* janela = new QWidget;
    return *janela;
}

// A screen's action ends beside the window: the test processes events until it has told its end
// (a test may wait; the screens never do). False when it did not within five minutes: only
// the give-up point for work that never ends, tens of times what the longest of these reports
// takes on a quiet machine, so that a busy one does not reach it.
inline bool ProcessaAte(const std::function<bool()>& pronto)
{
    return test::processaEventosAte(pronto, QDeadlineTimer(300000));
}

// What the action told at its end: whether its report was shown.
inline bool Exibiu(const std::function<void(std::function<void(bool exibido)>)>& acao)
{
    std::optional<bool> fim;
    acao([&fim](bool exibido) { fim = exibido; });
    return ProcessaAte([&fim] { return fim.has_value(); }) && *fim;
}

// How a report of the monthly archive's registry ended, once it ended.
inline issuing::FimRelatorioCFe FimDoRelatorio(const std::function<void(issuing::AoGerarRelatorioCFe)>& relatorio)
{
    std::optional<issuing::FimRelatorioCFe> fim;
    relatorio([&fim](issuing::FimRelatorioCFe f) { fim = f; });
    ProcessaAte([&fim] { return fim.has_value(); });
    return fim.value_or(issuing::FimRelatorioCFe::Interrompido);
}

// The rows a filter showed at its end; nothing when it was cancelled or failed.
inline std::optional<db::Result> Filtrou(const std::function<void(std::function<void(const db::Result*)>)>& acao)
{
    bool terminou = false;
    std::optional<db::Result> linhas;
    acao([&](const db::Result* lidas) {
        terminou = true;
        if (lidas)
            linhas = *lidas;
    });
    ProcessaAte([&terminou] { return terminou; });
    return linhas;
}

}  // namespace qvx::backoffice::testes
