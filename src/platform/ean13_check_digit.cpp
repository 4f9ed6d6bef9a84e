/*
 * Weights twelve digits by 1 and 3 in turn and returns what lifts their sum to a multiple of ten.
 */
#include "platform/ean13_check_digit.h"

namespace qvx {

int ean13CheckDigit(const QString& twelveDigits)
{
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += twelveDigits[i].digitValue() * (i % 2 == 0 ? 1 : 3);
    // A sum of 28 gives 2; a sum of 30 gives 10, which the outer remainder makes 0.
    return (10 - sum % 10) % 10;
}

}  // namespace qvx
