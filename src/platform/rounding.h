#pragma once
// Rounding that works on the decimal value a double stands for, not on its binary
// approximation: 2.675 rounds to 2.68 and 3 x 3.33 to 9.99, as a person would write them.
// Plain C++: usable by every library, Qt or not.

#include <string>

namespace qvx {

enum class RoundingMode {
    HalfEven,   // ties to the even digit: cents unless said otherwise
    HalfUp,     // ties away from zero
    Truncate,   // drop the extra digits
    Up          // any extra digit moves away from zero
};

double roundDecimal(double value, int places, RoundingMode mode = RoundingMode::HalfEven);
inline double roundCents(double value, RoundingMode mode = RoundingMode::HalfEven)
{
    return roundDecimal(value, 2, mode);
}
inline double truncateDecimal(double value, int places) { return roundDecimal(value, places, RoundingMode::Truncate); }

// Shortest fixed-point text that reads back as the same double ("2.675", "-0.1", "12").
std::string shortestDecimal(double value);

// The decimal text of `value` rounded to exactly `places` digits after the point
// ("2.68", "10.00"); the building block of roundDecimal and of the number formatters.
std::string roundedDecimalText(double value, int places, RoundingMode mode);

}  // namespace qvx
