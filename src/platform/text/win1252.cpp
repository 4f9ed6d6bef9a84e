/*
 * Maps between Windows-1252 bytes and code points, and builds the text conversions on that map.
 * Outside 0x80 to 0x9F a byte and its code point have the same value, so a table of 32 entries
 * holds the rest. fromUtf8 and toUtf8 go through it one character at a time, and reduce chains the
 * two.
 */
#include "platform/text/win1252.h"

#include <array>

#include "platform/text/utf8.h"

namespace qvx::win1252 {
namespace {

// 0x80 to 0x9F: the five positions the code page leaves unassigned keep their C1 control
// code point, as Windows itself maps them.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

char32_t toCodePoint(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return kHigh[byte - 0x80];
    return byte;
}

bool toByte(char32_t cp, unsigned char& byte)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        byte = static_cast<unsigned char>(cp);
        return true;
    }
    // The position in the table gives the byte: U+20AC is at 0, hence 0x80. U+0080 is not in the
    // table and so has no byte.
    for (std::size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == cp) {
            byte = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    }
    return false;
}

std::string fromUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : utf8::decode(text)) {
        unsigned char byte = '?';
        if (!toByte(cp, byte))
            byte = '?';
        out.push_back(static_cast<char>(byte));
    }
    return out;
}

std::string toUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes)
        utf8::append(out, toCodePoint(static_cast<unsigned char>(c)));
    return out;
}

std::string reduce(std::string_view text) { return toUtf8(fromUtf8(text)); }

}  // namespace qvx::win1252
