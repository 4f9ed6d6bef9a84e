#pragma once
// Where a report's pages go once it is prepared: the modal preview (on the printer it
// names, from which the user prints or saves; both run beside the window under the progress
// dialog), replaceable so that tests take the job instead of a window.

#include <QString>
#include <functional>

#include "platform/report/report_job.h"

class QWidget;

namespace qvx::backoffice {

using ExibicaoRelatorio =
    std::function<void(const report::ReportJob& job, const report::PrintSettings& impressora, QWidget* owner)>;

void ExibeRelatorio(const report::ReportJob& job, const report::PrintSettings& impressora = {},
                    QWidget* owner = nullptr);

// Tests: receives every job in place of the preview until reset.
void setExibicaoRelatorio(ExibicaoRelatorio exibicao);
void resetExibicaoRelatorio();

}  // namespace qvx::backoffice
