/*
 * Formats a number by a mask whose sections, split by ";", serve positive, negative and zero
 * values. parseSection reduces a section to its literals and digit counts, and applyMask sets the
 * rounded digits between those literals. formatNumberMask first asks whether the value rounds to
 * zero, then picks the section and passes on a magnitude with the sign kept apart.
 */
#include "platform/text/number_mask.h"

#include <cmath>
#include <vector>

#include "platform/rounding.h"

namespace qvx::text {
namespace {

struct NumberMask {
    std::string prefix;
    std::string suffix;
    int minIntDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool grouping = false;
};

// Splits a mask section into the literal text around the digit placeholders and the
// placeholder counts.
NumberMask parseSection(std::string_view section)
{
    NumberMask m;
    bool seenDigit = false;
    bool afterPoint = false;
    std::string pendingLiteral;
    for (std::size_t i = 0; i < section.size(); ++i) {
        const char c = section[i];
        // Quoted text is literal, even "0", "#" or "."; a quote that is not closed runs to the end
        // of the section.
        if (c == '"' || c == '\'') {
            const std::size_t close = section.find(c, i + 1);
            const std::size_t end = close == std::string_view::npos ? section.size() : close;
            pendingLiteral += section.substr(i + 1, end - i - 1);
            i = end;
            continue;
        }
        const bool placeholder = c == '0' || c == '#';
        if (placeholder || c == '.' || (c == ',' && !afterPoint)) {
            // Only literals before the first digit placeholder join the prefix; those between
            // placeholders are dropped.
            if (!seenDigit)
                m.prefix += pendingLiteral;
            pendingLiteral.clear();
            seenDigit = seenDigit || placeholder;
            if (c == '.') {
                afterPoint = true;
            } else if (c == ',') {
                m.grouping = true;
            } else if (afterPoint) {
                ++m.maxDecimals;
                // A "0" makes every decimal up to it mandatory: ".0#" shows one or two decimals,
                // ".#0" always two.
                if (c == '0')
                    m.minDecimals = m.maxDecimals;
            } else if (c == '0' || m.minIntDigits > 0) {
                // Counts from the first "0" on: "#,##0" needs 1 digit, "0000" needs 4, "#,###"
                // none.
                ++m.minIntDigits;
            }
            continue;
        }
        pendingLiteral += c;
    }
    if (seenDigit)
        m.suffix = pendingLiteral;
    else
        m.prefix += pendingLiteral;
    return m;
}

// The mask "#,##0.0#" with 1234.5, "," for decimals and "." for thousands gives "1.234,5": the
// second decimal is optional and falls away.
std::string applyMask(const NumberMask& m, double magnitude, bool negativeSign, char decimal, char thousands)
{
    const std::string text = roundedDecimalText(magnitude, m.maxDecimals, RoundingMode::HalfUp);
    const auto point = text.find('.');
    std::string intDigits = text.substr(0, point);
    std::string decimals = point == std::string::npos ? std::string() : text.substr(point + 1);
    while (static_cast<int>(decimals.size()) > m.minDecimals && !decimals.empty() && decimals.back() == '0')
        decimals.pop_back();
    // Without a "0" before the point, 0.5 under "#.##" shows as ".5".
    if (intDigits == "0" && m.minIntDigits == 0)
        intDigits.clear();
    while (static_cast<int>(intDigits.size()) < m.minIntDigits)
        intDigits.insert(intDigits.begin(), '0');
    if (m.grouping) {
        // Runs from the right, so an insertion does not shift the places still to come, and after
        // the padding, so filled zeros are grouped too: 7 under "0,000" gives "0,007".
        for (int pos = static_cast<int>(intDigits.size()) - 3; pos > 0; pos -= 3)
            intDigits.insert(static_cast<std::size_t>(pos), 1, thousands);
    }
    std::string out = m.prefix + intDigits;
    if (!decimals.empty())
        out += decimal + decimals;
    out += m.suffix;
    // The sign goes before the prefix: -1.5 under "R$ 0.00" gives "-R$ 1.50".
    if (negativeSign)
        out.insert(out.begin(), '-');
    return out;
}

bool isZeroAfterRounding(double v, int decimals)
{
    // Looks at the rounded text and not at the value, so the test agrees with the digits applyMask
    // will show.
    const std::string t = roundedDecimalText(std::fabs(v), decimals, RoundingMode::HalfUp);
    return t.find_first_not_of("0.") == std::string::npos;
}

std::vector<std::string_view> sectionsOf(std::string_view mask)
{
    std::vector<std::string_view> sections;
    std::size_t start = 0;
    for (;;) {
        const std::size_t semicolon = mask.find(';', start);
        // Runs at least once, so even an empty mask has the section 0 that formatNumberMask reads
        // unchecked.
        sections.push_back(mask.substr(start, semicolon == std::string_view::npos ? mask.npos : semicolon - start));
        if (semicolon == std::string_view::npos)
            return sections;
        start = semicolon + 1;
    }
}

}  // namespace

std::string formatNumberMask(std::string_view mask, double value, char decimalSeparator, char thousandsSeparator)
{
    if (!std::isfinite(value))
        return {};
    const std::vector<std::string_view> sections = sectionsOf(mask);
    const NumberMask positive = parseSection(sections[0]);
    // Comes before the sign is looked at: -0.004 under "0.00" prints "0.00" with no minus. The
    // decimals of the first section decide this for negative values too.
    if (isZeroAfterRounding(value, positive.maxDecimals)) {
        if (sections.size() > 2 && !sections[2].empty())
            return applyMask(parseSection(sections[2]), 0.0, false, decimalSeparator, thousandsSeparator);
        return applyMask(positive, 0.0, false, decimalSeparator, thousandsSeparator);
    }
    // A negative section shows its own mark, so no minus is added: -1.5 under "0.00;(0.00)" gives
    // "(1.50)". If that section is empty, the first one is used with a minus.
    if (value < 0 && sections.size() > 1 && !sections[1].empty())
        return applyMask(parseSection(sections[1]), -value, false, decimalSeparator, thousandsSeparator);
    return applyMask(positive, std::fabs(value), value < 0, decimalSeparator, thousandsSeparator);
}

}  // namespace qvx::text
