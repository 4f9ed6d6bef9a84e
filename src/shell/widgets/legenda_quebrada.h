#pragma once
// A button's caption broken at its blanks into lines that fit a width, for buttons laid out
// narrower than their one-line caption (a strip of actions, a column of reports).

#include <QString>

class QFontMetrics;

namespace qvx {

// `texto` broken at its blanks into lines no wider than `largura` pixels in `metricas`
// (a word wider than that keeps a line of its own); the text unchanged when it fits or
// `largura` is 0 or less.
QString QuebraEmLinhas(const QFontMetrics& metricas, const QString& texto, int largura);

}  // namespace qvx
