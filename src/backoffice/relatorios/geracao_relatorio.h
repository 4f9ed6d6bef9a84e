#pragma once
// A report's pages laid out, written as PDF or printed off the window's thread, under a dialog
// that shows "Gerando relatório… página N" and can cancel. The rows are read before (beside the
// window, by ConsultaRelatorioAoLado): these workers read only the document's data and touch no
// database, so a cancel leaves no statement or transaction behind. Work done within a moment
// shows no dialog at all.

#include <QDialog>
#include <atomic>
#include <chrono>
#include <functional>

#include "platform/report/report_job.h"

class QLabel;

namespace qvx::backoffice {

// The dialog shown while a report is laid out; Esc and "Cancelar" stop it.
class TfrmProgressoRelatorio : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProgressoRelatorio(QWidget* owner);
    // "Gerando relatório… página N", or the text set by mostraEtapa.
    void mostraPagina(int pagina);
    // What the pages are going through: a text with %1 for the page ("Gravando o PDF… página %1").
    void mostraEtapa(const QString& texto);

    QLabel* lbProgresso = nullptr;

private:
    QString textoEtapa_;
};

// What a worker beside the window is doing; told to the observer (tests and benchmarks) on the
// worker's own thread as each begins.
enum class EtapaRelatorio { Leitura, Paginas, Visualizacao, Pdf, Impressao };
void setObservadorEtapaRelatorio(std::function<void(EtapaRelatorio etapa)> observador);
void avisaEtapaRelatorio(EtapaRelatorio etapa);

// A report laid out within this time is shown without the progress dialog ever appearing
// (300 ms; a test that must see the dialog sets 0).
extern std::chrono::milliseconds EsperaSemDialogoRelatorio;

// Runs `trabalho` on a worker thread under `dialogo`, which shows once the work takes longer
// than EsperaSemDialogoRelatorio (until then the window's events go on, its user input left out). False when the user cancelled: `cancelado` is set and
// `interrompe` (when given) is called every moment until the worker ends. The worker is always
// waited for before this returns; its exception is thrown here, unless the user cancelled.
bool ExecutaAoLadoDaJanela(TfrmProgressoRelatorio& dialogo, std::atomic<bool>& cancelado,
                           const std::function<void()>& trabalho, const std::function<void()>& interrompe = {});

// Appends the document's pages to the job. False, the job untouched, when the user cancelled;
// the document's errors (ReportError) are thrown here, on the caller's thread.
bool GeraPaginasRelatorio(report::ReportJob& job, const report::Document& documento, QWidget* owner = nullptr);

// Lays the document out and writes it as the PDF `caminho` titled `titulo` (its folder made
// when missing, an old file replaced whole), without any other dialog. False, no file touched,
// when the user cancelled; the document's and the file's errors (ReportError) are thrown here.
bool GravaPdfRelatorio(const QString& titulo, const report::Document& documento, const QString& caminho,
                       QWidget* owner = nullptr);

// The preview's runner: its pages and what the user prints or exports from it are painted
// beside the window. False when the user cancelled.
bool ImprimeAoLadoDaJanela(QWidget* sobre, report::PrintPurpose finalidade, const report::PrintTask& tarefa);

}  // namespace qvx::backoffice
