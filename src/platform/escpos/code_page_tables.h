#pragma once
// Byte-to-character tables of the DOS code pages the receipt printers are driven in; the
// Windows-1252 page is the text library's (platform/text/win1252.h).

#include <array>

namespace qvx::escpos::tabelas {

extern const std::array<char16_t, 128> kCp437;
extern const std::array<char16_t, 128> kCp850;
extern const std::array<char16_t, 128> kCp852;
extern const std::array<char16_t, 128> kCp860;

}  // namespace qvx::escpos::tabelas
