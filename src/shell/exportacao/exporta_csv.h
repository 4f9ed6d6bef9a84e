#pragma once
// ExportarCSV: the field names and then the rows of a query, from its current row to the
// end, separated by ";", lines ended by CR LF, in Windows-1252. A value holding ";", a
// quote or a line break is quoted, its quotes doubled; the others go as they are.

#include <QString>

#include "shell/db/query.h"

class QWidget;

namespace qvx {

// The file text, with the cursor left after the last row.
QString textoCSV(db::Query& query);
// The file text of the rows from `desde` on; reads nothing but the rows (any thread).
QString textoCSV(const db::Result& linhas, int desde = 0);
// The file as ExportarCSV writes it (Windows-1252).
QByteArray conteudoCSV(const db::Result& linhas);

// Asks for the file ("Arquivo CSV", ".CSV") and writes it whole; a write failure is shown.
void ExportarCSV(db::Query& query, QWidget* owner = nullptr);

}  // namespace qvx
