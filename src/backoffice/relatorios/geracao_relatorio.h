#pragma once
// A report's pages laid out off the window's thread, under a dialog that shows
// "Gerando relatório… página N" and can cancel. The rows are read before (beside the window,
// by ConsultaRelatorioAoLado): the worker reads only the document's data and touches no
// database, so a cancel leaves no statement or transaction behind. A report laid out within a moment shows no dialog at all.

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
    // "Gerando relatório… página N".
    void mostraPagina(int pagina);

    QLabel* lbProgresso = nullptr;
};

// A report laid out within this time is shown without the progress dialog ever appearing
// (300 ms; a test that must see the dialog sets 0).
extern std::chrono::milliseconds EsperaSemDialogoRelatorio;

// Runs `trabalho` on a worker thread under `dialogo`, which shows once the work takes longer
// than EsperaSemDialogoRelatorio. False when the user cancelled: `cancelado` is set and
// `interrompe` (when given) is called every moment until the worker ends. The worker is always
// waited for before this returns; its exception is thrown here, unless the user cancelled.
bool ExecutaAoLadoDaJanela(TfrmProgressoRelatorio& dialogo, std::atomic<bool>& cancelado,
                           const std::function<void()>& trabalho, const std::function<void()>& interrompe = {});

// Appends the document's pages to the job. False, the job untouched, when the user cancelled;
// the document's errors (ReportError) are thrown here, on the caller's thread.
bool GeraPaginasRelatorio(report::ReportJob& job, const report::Document& documento, QWidget* owner = nullptr);

}  // namespace qvx::backoffice
