#pragma once
// Code 128 in sets B and C: runs of digits are packed two to a symbol (set C), other
// printable ASCII goes in set B. Used for access keys and product codes.

#include <QString>
#include <vector>

#include "platform/report/bar_pattern.h"

namespace qvx::report {

// Symbol values from the start symbol to the check symbol (the stop is not included).
// Throws ReportError for an empty text or a character outside ASCII 32 to 126.
std::vector<int> code128Symbols(const QString& text);
BarPattern code128(const QString& text);

// Quiet zone required on each side, in modules.
inline constexpr int kCode128QuietZone = 10;

}  // namespace qvx::report
