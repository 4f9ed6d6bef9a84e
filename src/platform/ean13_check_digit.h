#pragma once
// The EAN-13 check digit, for the barcodes the reports print and the weighed-item labels
// the point of sale reads.

#include <QString>

namespace qvx {

// The check digit of the first twelve characters, which must be digits.
int ean13CheckDigit(const QString& twelveDigits);

}  // namespace qvx
