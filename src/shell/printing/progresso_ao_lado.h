#pragma once
// Work beside the window under a progress dialog that shows "… página N" and can cancel: the
// report's statements, its layout, its PDF and its printing. The work runs on a worker
// (ExecutaAoLado) and its end comes back as an event; a cancel returns at once and the worker
// ends on its own. Work done within a moment shows no dialog at all. The preview's runner is
// here too, so that every page preview of the system prints and exports beside the window.

#include <QDialog>
#include <QString>
#include <chrono>
#include <exception>
#include <functional>

#include "platform/report/report_job.h"
#include "shell/db/connection.h"

class QLabel;

namespace qvx {

// The dialog shown while a report is laid out; Esc and "Cancelar" stop it.
class TfrmProgressoRelatorio : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProgressoRelatorio(QWidget* owner);
    // "Gerando relatório… página N", or the text set by mostraEtapa.
    void mostraPagina(int pagina);
    // What the pages are going through: a text with %1 for the page ("Gravando o PDF… página %1"),
    // or one without a page ("Lendo os dados do relatório…").
    void mostraEtapa(const QString& texto);

    QLabel* lbProgresso = nullptr;

private:
    QString textoEtapa_;
};

// What a worker beside the window is doing; told to the observer (tests and benchmarks) on the
// worker's own thread as each begins.
enum class EtapaRelatorio { Leitura, Paginas, Pdf, Impressao };
void setObservadorEtapaRelatorio(std::function<void(EtapaRelatorio etapa)> observador);
void avisaEtapaRelatorio(EtapaRelatorio etapa);

// A report laid out within this time is shown without the progress dialog ever appearing
// (300 ms; a test that must see the dialog sets 0).
extern std::chrono::milliseconds EsperaSemDialogoRelatorio;

// Work with pages beside the window: `progresso`, told of each page, shows it on the dialog and
// answers false once the user cancelled (the engine then throws ReportCancelled); `etapa` changes
// the dialog's text ("Gravando o PDF… página %1").
struct AvisosDoTrabalho {
    report::PageProgress progresso;
    std::function<void(const QString& texto)> etapa;
    // true once the user cancelled (or the window went): for work without pages to poll
    std::function<bool()> cancelado;
};
using TrabalhoComPaginas = std::function<void(const AvisosDoTrabalho& avisos)>;
// How work beside the window ended: done, cancelled by the user (no error), or failed.
using FimDoTrabalho = std::function<void(bool concluido, std::exception_ptr erro)>;

// Starts `trabalho` on a worker (ExecutaAoLado) and returns at once. The work belongs to the
// window of `owner`: the progress dialog ("Gerando relatório… página N", or `etapa` with %1 for
// the page) is opened window-modal over it once the work takes longer than
// EsperaSemDialogoRelatorio; until then what the user types or clicks is left out, as the dialog
// would, while the window keeps painting and its timers run. `aoTerminar` comes on the window's
// thread as an event: when the worker ends, or at once when the user cancels (Esc, "Cancelar") or
// the window is closed; `interrompe` is then called, again every moment until the worker has
// ended on its own (its result is dropped). A window destroyed meanwhile gets no `aoTerminar` at
// all. `trabalho` must own or share all it reads.
// One run at a time per window: while work the window started is running, a second call starts
// nothing, calls nothing and returns false.
bool IniciaComProgresso(QWidget& owner, const QString& etapa, TrabalhoComPaginas trabalho,
                        std::function<void()> interrompe, FimDoTrabalho aoTerminar);
// Whether work the window of `janela` started is running.
bool TrabalhoEmCursoNaJanela(const QWidget& janela);

// Work on a database connection of its own (a libpq connection is never shared between
// threads), opened with the settings of the main one, beside `owner`'s window as
// IniciaComProgresso runs it; a cancel stops its statement on the server (its transaction then
// rolled back) and the connection is closed as the worker ends. What the work throws comes to
// `aoTerminar` as its error. False, nothing started, as IniciaComProgresso.
using TrabalhoNaConexao = std::function<void(db::Connection& conexao, const AvisosDoTrabalho& avisos)>;
bool ExecutaNaConexaoAoLado(QWidget& owner, const QString& etapa, TrabalhoNaConexao trabalho,
                            FimDoTrabalho aoTerminar);

// The end of work beside the window for a continuation that only needs whether it was done:
// `continua(true)` when it was, `continua(false)` when the user cancelled or the work failed (its
// error then shown, as ExecutaProtegido shows it). What `continua` throws is shown the same way.
FimDoTrabalho ContinuacaoProtegida(std::function<void(bool concluido)> continua);

// The preview's runner: what the user prints or exports from it is painted beside the window
// under the progress dialog; its errors are shown. The program makes it every preview's
// (report::setDefaultPrintRunner).
void ImprimeAoLadoDaJanela(QWidget* sobre, report::PrintPurpose finalidade, report::PrintTask tarefa,
                           report::PrintDone feito);

}  // namespace qvx
