#pragma once
// Byte-to-character tables of the code pages the receipt printers are driven in.

#include <array>

namespace qvx::escpos::tabelas {

extern const std::array<char16_t, 128> kCp437;
extern const std::array<char16_t, 128> kCp850;
extern const std::array<char16_t, 128> kCp852;
extern const std::array<char16_t, 128> kCp860;
extern const std::array<char16_t, 128> kCp1252;

}  // namespace qvx::escpos::tabelas
