#pragma once
// The hashCSRT of the technical-responsible group: the CSRT (a secret given by the tax
// authority, never written into the XML) proves who generated the document.

#include <string>
#include <string_view>

namespace qvx {

// Base64 of the SHA-1 of the CSRT followed by the 44-digit key, in Windows-1252 bytes:
// always 28 characters.
std::string CalcularHashCSRT(std::string_view ACSRT, std::string_view AChave);

}  // namespace qvx
