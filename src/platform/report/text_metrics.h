#pragma once
// Text measured in millimetres on one fixed reference resolution, so that line breaks
// and fitted sizes do not depend on the screen or printer that shows the page.

#include <QFont>
#include <QString>
#include <QStringList>

namespace qvx::report {

double textWidth(const QString& text, const QFont& font);
// Distance between the baselines of two lines.
double lineHeight(const QFont& font);

// The lines of a text: it is split at line breaks ("\n", "\r\n") and, with wrap, each
// paragraph is broken at word boundaries (inside a word only when the word alone is too
// wide) to fit the width.
QStringList breakLines(const QString& text, const QFont& font, double width, bool wrap);

}  // namespace qvx::report
