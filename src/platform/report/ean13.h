#pragma once
// EAN-13 product barcodes.

#include <QString>

#include "platform/ean13_check_digit.h"
#include "platform/report/bar_pattern.h"

namespace qvx::report {

using qvx::ean13CheckDigit;
// The thirteen digits printed for a code of twelve (check digit appended) or thirteen
// (check digit verified). Throws ReportError for anything else.
QString ean13Digits(const QString& code);
// The 95 modules of the code, guards included.
BarPattern ean13(const QString& code);

inline constexpr int kEan13LeftQuietZone = 11;
inline constexpr int kEan13RightQuietZone = 7;

}  // namespace qvx::report
