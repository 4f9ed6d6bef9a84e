#pragma once
// A report's pages laid out or written as PDF beside the window, under the progress dialog of
// progresso_ao_lado.h. The rows are read before (beside the window, by ConsultaRelatorioAoLado):
// these workers read only the document they own and touch no database, so a cancel leaves no
// statement or transaction behind.

#include <QString>
#include <functional>

#include "platform/report/document.h"
#include "platform/report/report_job.h"
#include "shell/db/result.h"
#include "shell/printing/progresso_ao_lado.h"

class QWidget;

namespace qvx::backoffice {

// Lays the document out without any wait: returns at once and `aoGerar` comes later on the
// window's thread, as an event, with a job titled `titulo` holding the pages; with none when the
// user cancelled or the document failed (its error then shown, as ExecutaProtegido shows it).
using AoGerarRelatorio = std::function<void(report::ReportJob* job)>;
// False, nothing started, while work of the owner's window is still running (IniciaComProgresso).
bool GeraPaginasRelatorio(const QString& titulo, report::Document documento, QWidget& owner, AoGerarRelatorio aoGerar);

// Lays the document out and writes it as the PDF `caminho` titled `titulo` (its folder made when
// missing, an old file replaced whole), without any other dialog, beside the window: returns at
// once and `aoGravar` comes later, true once written; false, no file touched, when the user
// cancelled or it failed (the document's and the file's errors shown).
bool GravaPdfRelatorio(const QString& titulo, report::Document documento, const QString& caminho, QWidget& owner,
                       std::function<void(bool gravado)> aoGravar);

// The rows written as the CSV file `caminho` (as ExportarCSV writes it) beside the window: the
// file goes to a temporary name and takes its own only when the work ends uncancelled, so a
// cancel leaves the old file, or none. `aoGravar` as GravaPdfRelatorio's.
bool GravaCsvRelatorio(db::Result linhas, const QString& caminho, QWidget& owner,
                       std::function<void(bool gravado)> aoGravar);

}  // namespace qvx::backoffice
