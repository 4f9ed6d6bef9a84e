#pragma once
// UTF-8 is the text of the whole program; these turn it into code points and back, for the
// few places that count characters or map them to a single-byte code page.

#include <string>
#include <string_view>

namespace qvx::utf8 {

// Code points of a UTF-8 text; a malformed sequence gives U+FFFD for each bad byte.
std::u32string decode(std::string_view text);
std::string encode(std::u32string_view codePoints);
void append(std::string& out, char32_t codePoint);

// Number of characters (code points), not bytes.
std::size_t length(std::string_view text);

}  // namespace qvx::utf8
