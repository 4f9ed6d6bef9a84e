#pragma once
// The filters that make a text the content of an XML element of a fiscal document, and
// turn it back when the document is read.

#include <string>
#include <string_view>

namespace qvx {

// In this order: accents removed (when `RetirarAcentos`); the text reduced to what the
// layouts' text type accepts (U+0020 to U+00FF: typographic characters such as "–", "“",
// "…" and "€" become "-", the double quote, "..." and "EUR", a tab a blank, other characters
// are dropped) and "&", "<", ">", the double quote and the apostrophe are escaped; runs of
// blanks become one (when `RetirarEspacos`); line breaks become `QuebraLinha` (when
// `SubstituirQuebrasLinha` and the text is not blank); the ends are trimmed.
std::string FiltrarTextoXML(bool RetirarEspacos, std::string_view aTexto, bool RetirarAcentos,
                            bool SubstituirQuebrasLinha, std::string_view QuebraLinha);

// A text FiltrarTextoXML returned cut at `maximo` characters as the document's reader counts
// them (an escaped "&amp;" is one), never inside a reference, the blanks at the cut trimmed.
std::string CortarTextoXML(std::string_view filtrado, std::size_t maximo);

// Every line break of the text (CR LF, CR or LF) replaced by `quebra`.
std::string TrocarQuebrasDeLinha(std::string_view texto, std::string_view quebra);

// True for a text that FiltrarTextoXML returns unchanged because none of its steps applies:
// printable ASCII without markup characters or blanks at its ends and, when runs of blanks
// go, without two blanks together. Codes and numbers, most of a document, are such texts.
bool TextoXMLInalterado(std::string_view texto, bool RetirarEspacos);

// "&", "<", ">", the double quote and the apostrophe escaped, nothing else changed.
std::string EscaparTextoXML(std::string_view texto);

// The references turned back in one pass from left to right, each once ("&amp;lt;" ends as
// "&lt;"): the five predefined entities and the decimal and hexadecimal character references
// to their characters in UTF-8; anything else after "&" stays as written. The ends trimmed.
std::string ReverterFiltroTextoXML(std::string_view aTexto);

// The XML text with the UTF-8 declaration in front and no byte-order mark. Texts are UTF-8
// throughout the program, so only the declaration may be missing: a text whose first 50 characters (in any letter
// case) hold "encoding" and after it "utf-8" is returned as it is; another declaration gives
// way to the UTF-8 one, so that a text never carries two.
std::string ConverteXMLtoUTF8(std::string xml);

// Every occurrence of `de` replaced by `para`, from left to right.
std::string StringReplaceAll(std::string_view texto, std::string_view de, std::string_view para);

}  // namespace qvx
