#pragma once
// The report fonts. Reports are laid out in the Liberation families, which keep the
// metrics of Arial, Times New Roman and Courier New, so that a page breaks the same on
// every terminal. The names used by older layouts are mapped onto them.

#include <QFont>
#include <QString>

namespace qvx::report {

inline const QString kSans = QStringLiteral("Liberation Sans");
inline const QString kSerif = QStringLiteral("Liberation Serif");
inline const QString kMono = QStringLiteral("Liberation Mono");

// Maps Arial, Helvetica, Times New Roman, Courier New and Lucida Console onto the
// Liberation families; called by the engine before every layout, harmless to repeat.
void ensureFonts();

// True when the three Liberation families are installed on this machine.
bool liberationFontsInstalled();

// A report font: the family, its size in points, unhinted so that it measures the same
// on screen, paper and PDF.
QFont font(const QString& family = kSans, double points = 8, bool bold = false, bool italic = false);
QFont font(double points, bool bold = false);

}  // namespace qvx::report
