#pragma once
// Format checks of the foreign-trade numbers written into NF-e items. The year tests take
// the current year from the framework clock.

#include <string_view>

namespace qvx {

// Import declaration (DI) or simplified declaration (DSI).
bool ValidaDIDSI(std::string_view AValue);
bool ValidaDIRE(std::string_view AValue);
// Export registration.
bool ValidaRE(std::string_view AValue);
// Drawback concession act.
bool ValidaDrawback(std::string_view AValue);
bool ValidaRECOPI(std::string_view AValue);
// Nomenclature value code: two letters and four digits.
bool ValidaNVE(std::string_view AValue);

}  // namespace qvx
