/*
 * Rounds by editing decimal digits as text. The double is written in its shortest form, cut at the
 * wanted place, carried if needed, and given back its point and sign; roundDecimal then reads that
 * text into a double.
 */
#include "platform/rounding.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

namespace qvx {

std::string shortestDecimal(double value)
{
    // The largest doubles take 309 digits before the point and the smallest over 320 after it.
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec != std::errc())
        throw std::runtime_error("número fora do intervalo");
    return std::string(buffer, end);
}

namespace {

// Adds one unit in the last place of a string of decimal digits, carrying to the left.
void incrementDigits(std::string& digits)
{
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it == '9') {
            *it = '0';
        } else {
            ++*it;
            return;
        }
    }
    // Reached only when every digit was 9: "999" becomes "1000", one digit longer.
    digits.insert(digits.begin(), '1');
}

// Works on digits without the sign, so true means away from zero for negative values too.
bool roundsAway(const std::string& dropped, char lastKept, RoundingMode mode)
{
    const bool anyNonZero = dropped.find_first_not_of('0') != std::string::npos;
    switch (mode) {
    case RoundingMode::Truncate: return false;
    case RoundingMode::Up: return anyNonZero;
    case RoundingMode::HalfUp: return !dropped.empty() && dropped[0] >= '5';
    case RoundingMode::HalfEven: {
        if (dropped.empty() || dropped[0] < '5')
            return false;
        // A tie is a 5 followed by nothing but zeros. To two places, 2.675 keeps 267 and the odd 7
        // goes up to 2.68, while 2.665 stays at 2.66.
        if (dropped[0] > '5' || dropped.find_first_not_of('0', 1) != std::string::npos)
            return true;
        return (lastKept - '0') % 2 == 1;
    }
    }
    return false;
}

}  // namespace

std::string roundedDecimalText(double value, int places, RoundingMode mode)
{
    if (!std::isfinite(value))
        throw std::invalid_argument("valor numérico inválido");
    if (places < 0)
        places = 0;
    std::string text = shortestDecimal(value);
    bool negative = false;
    if (!text.empty() && text[0] == '-') {
        negative = true;
        text.erase(0, 1);
    }
    const auto point = text.find('.');
    std::string intPart = point == std::string::npos ? text : text.substr(0, point);
    std::string fracPart = point == std::string::npos ? std::string() : text.substr(point + 1);

    std::string kept = intPart + fracPart.substr(0, std::min<size_t>(fracPart.size(), places));
    // Pads so that exactly `places` digits follow the integer part: 12 to two places becomes
    // "1200".
    kept.append(places - std::min<size_t>(fracPart.size(), places), '0');
    const std::string dropped = fracPart.size() > size_t(places) ? fracPart.substr(places) : std::string();
    if (roundsAway(dropped, kept.back(), mode))
        incrementDigits(kept);

    // The point is counted from the right because a carry may have added a digit: 9.999 gives
    // "1000", then "10.00".
    std::string out = kept.substr(0, kept.size() - places);
    if (places > 0)
        out += '.' + kept.substr(kept.size() - places);
    // A value rounded to zero loses its sign: -0.001 gives "0.00".
    if (negative && out.find_first_not_of("0.") != std::string::npos)
        out.insert(out.begin(), '-');
    return out;
}

double roundDecimal(double value, int places, RoundingMode mode)
{
    // NaN and infinities come back unchanged here, where roundedDecimalText throws.
    if (!std::isfinite(value))
        return value;
    const std::string text = roundedDecimalText(value, places, mode);
    double result = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), result);
    return result;
}

}  // namespace qvx
