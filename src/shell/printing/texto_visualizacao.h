#pragma once
// What the text preview shows of a tag text: rules drawn across the columns, every other
// tag removed.

#include <QString>

namespace qvx {

// Every "</linha_simples>" (any letter case) becomes "-" and every "</linha_dupla>" "=",
// repeated `colunas` times; then each sequence from a "<" to the next ">" is dropped (the
// escaped "<" of a value shows as "<"), and a "<" with no ">" after it drops the rest of the text.
QString TextoVisualizacao(const QString& texto, int colunas);

}  // namespace qvx
