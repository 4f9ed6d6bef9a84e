#pragma once
// The precision and scale of a table's numeric columns, so that a number editor refuses as it
// is typed what the column could not store (instead of the server's overflow text at save).

#include <QHash>
#include <QPair>
#include <QString>

namespace qvx {

// Column name to (precision, scale) of the numeric columns of `tabela` that have them, read
// once per program run on the main connection; empty when the server cannot tell (the editors
// keep their own limits and the save still tells a refusal).
QHash<QString, QPair<int, int>> LimitesNumericosDaTabela(const QString& tabela);

}  // namespace qvx
