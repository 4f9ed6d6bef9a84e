#pragma once
// The Windows-1252 code page at the edges that need it: legacy settings files, hashes
// computed over its bytes, text files of other programs, and the reduction of XML content
// to the characters the tax authorities' layouts accept.

#include <string>
#include <string_view>

namespace qvx::win1252 {

// The byte of a code point, or nothing (returns false) when the code page lacks it.
bool toByte(char32_t codePoint, unsigned char& byte);
char32_t toCodePoint(unsigned char byte);

// UTF-8 text to Windows-1252 bytes; characters outside the code page become "?".
std::string fromUtf8(std::string_view text);
// Windows-1252 bytes to UTF-8 text.
std::string toUtf8(std::string_view bytes);
// UTF-8 text kept in UTF-8 but limited to the code page's characters (others become "?").
std::string reduce(std::string_view text);

}  // namespace qvx::win1252
