#pragma once
// Number masks in the customary notation, on plain UTF-8 strings, so that the libraries
// without Qt format numbers the same way as the screens: "0" a forced digit, "#" an
// optional digit, "." the decimal point, "," anywhere in the integer part turns on
// thousands grouping, text in quotes and any other character is copied, and up to three
// sections separated by ";" give the positive, negative and zero forms ("#,##0.00",
// "##0.00%", "0.###"). Values are rounded half away from zero on their decimal value.

#include <string>
#include <string_view>

namespace qvx::text {

// The separators written for the mask's "." and ",": Brazilian texts use "," and ".".
std::string formatNumberMask(std::string_view mask, double value, char decimalSeparator = ',',
                             char thousandsSeparator = '.');

}  // namespace qvx::text
