#pragma once
// The ESC/POS control bytes the commands start with, for the encoder and the printer's
// status requests alike.

namespace qvx::escpos {

inline constexpr char EOT = 0x04;
inline constexpr char FF = 0x0C;
inline constexpr char DLE = 0x10;
inline constexpr char ESC = 0x1B;
inline constexpr char GS = 0x1D;

}  // namespace qvx::escpos
