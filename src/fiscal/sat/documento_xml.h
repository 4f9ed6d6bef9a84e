#pragma once
// What the SAT documents (CF-e, cancellation, network settings) share around their XML:
// the UTF-8 declaration, the test for a text that declares UTF-8, and whole-file
// writing of the bytes they keep.

#include <filesystem>
#include <string>
#include <string_view>

namespace qvx {

inline constexpr std::string_view kDeclaracaoXmlUTF8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// True when the first 50 characters, lower-cased, hold "encoding" and, after it, "utf-8".
bool DeclaraUTF8(std::string_view xml);
// The text without a leading byte-order mark and without the XML declaration that opens it
// (blanks before the declaration included).
std::string SemDeclaracaoXML(std::string_view xml);

// Replaces the file with exactly these bytes; creates no folder. Raises EQvxDFeException
// when it cannot be written.
void GravarArquivoXML(const std::filesystem::path& arquivo, std::string_view bytes);

}  // namespace qvx
