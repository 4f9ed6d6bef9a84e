/*
 * Turns UTF-8 into code points and back without reporting errors: bad input comes out as U+FFFD.
 * decode and length both walk the text through sequenceAt, so they agree on where each character
 * starts, and length equals the size of what decode returns. In the other direction encode is a
 * loop over append, which picks one to four bytes by the size of the code point.
 */
#include "platform/text/utf8.h"

namespace qvx::utf8 {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The code point that starts at `i` and the bytes it takes; a malformed sequence is one
// replacement character for its first byte.
struct Sequence {
    char32_t codePoint;
    std::size_t size;
};

// `i` must be below text.size(). The lead byte tells how many continuation bytes follow, and each
// of those adds six bits: E2 82 AC starts as 0x02, becomes 0x82 and ends as 0x20AC, size 3.
Sequence sequenceAt(std::string_view text, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if (lead < 0x80)
        return {lead, 1};
    if ((lead & 0xE0) == 0xC0)
        extra = 1, cp = lead & 0x1F, minimum = 0x80;
    else if ((lead & 0xF0) == 0xE0)
        extra = 2, cp = lead & 0x0F, minimum = 0x800;
    else if ((lead & 0xF8) == 0xF0)
        extra = 3, cp = lead & 0x07, minimum = 0x10000;
    else
        return {kReplacement, 1};
    if (i + extra >= text.size())  // sequence cut short by the end of the text
        return {kReplacement, 1};
    for (int k = 1; k <= extra; ++k) {
        const auto c = static_cast<unsigned char>(text[i + k]);
        if (!isContinuation(c))
            return {kReplacement, 1};
        cp = (cp << 6) | (c & 0x3F);
    }
    // Refuses overlong forms (C0 80 would give 0, below the minimum of 0x80), values past U+10FFFF
    // and surrogate halves, none of which UTF-8 allows.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return {kReplacement, 1};
    return {cp, static_cast<std::size_t>(extra) + 1};
}

}  // namespace

std::u32string decode(std::string_view text)
{
    std::u32string out;
    // A sequence takes at least one byte, so the byte count is enough room for the code points.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Sequence s = sequenceAt(text, i);
        out.push_back(s.codePoint);
        i += s.size;
    }
    return out;
}

void append(std::string& out, char32_t cp)
{
    // The same limits as in sequenceAt, so what is written here can be decoded again.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = kReplacement;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string encode(std::u32string_view codePoints)
{
    std::string out;
    out.reserve(codePoints.size());
    for (char32_t cp : codePoints)
        append(out, cp);
    return out;
}

std::size_t length(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count)
        i += sequenceAt(text, i).size;
    return count;
}

}  // namespace qvx::utf8
