#pragma once
// The filters that make a text the content of an XML element of a fiscal document, and
// turn it back when the document is read.

#include <string>
#include <string_view>

namespace qvx {

// In this order: accents removed (when `RetirarAcentos`); characters outside Windows-1252
// become "?" and "&", "<", ">", the double quote and the apostrophe are escaped; runs of
// blanks become one (when `RetirarEspacos`); line breaks become `QuebraLinha` (when
// `SubstituirQuebrasLinha` and the text is not blank); the ends are trimmed.
std::string FiltrarTextoXML(bool RetirarEspacos, std::string_view aTexto, bool RetirarAcentos,
                            bool SubstituirQuebrasLinha, std::string_view QuebraLinha);

// "&", "<", ">", the double quote and the apostrophe escaped, nothing else changed.
std::string EscaparTextoXML(std::string_view texto);

// The five escapes turned back ("&amp;" first, so "&amp;lt;" ends as "<"), hexadecimal
// character references read as Windows-1252 bytes, and the ends trimmed.
std::string ReverterFiltroTextoXML(std::string_view aTexto);

// The XML text with the UTF-8 declaration in front. Texts are UTF-8 throughout the program,
// so only the declaration may be missing: a text whose first 50 characters (in any letter
// case) hold "encoding" and after it "utf-8" is returned as it is; another declaration gives
// way to the UTF-8 one, so that a text never carries two.
std::string ConverteXMLtoUTF8(std::string xml);

// Every occurrence of `de` replaced by `para`, from left to right.
std::string StringReplaceAll(std::string_view texto, std::string_view de, std::string_view para);

}  // namespace qvx
