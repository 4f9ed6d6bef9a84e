#pragma once
// The INI forms of the NF-e (a document, an event batch) come either as the INI text itself
// or as the name of a file holding it; this decides which and gives the INI document, and
// reads and writes the values' dates and escapes.

#include <string>
#include <string_view>

#include "fiscal/core/data_hora.h"
#include "fiscal/core/ini_file.h"

namespace qvx {

// The value that ends a numbered list of sections or keys.
inline constexpr std::string_view kFimDaLista = "FIM";

// INI text when it holds "[", "]" and "="; otherwise the name of a file (not empty, not
// XML-like, at most 254 characters) that must exist. A file without a byte-order mark is
// UTF-8 when it is valid UTF-8, else Windows-1252. Raises std::runtime_error with
// "String INI informada não é válida." or "Arquivo: <nome> não encontrado.".
DocumentoIni CarregarIniDeTextoOuArquivo(const std::string& AIniString);

// A date-time of an INI key: the date day first ("dd/mm/yyyy", "-" taken as "/") or year
// first ("yyyy-mm-dd"), then optionally "T" or a blank and the time "hh:nn[:ss]" (an offset
// after it is ignored); a date alone is its midnight, a time alone a time of day. The empty
// text and "0" are no date. Raises std::invalid_argument for a text that is no existing date.
TDateTime DataHoraDoIni(const std::string& texto);

// "\x" followed by two hexadecimal digits stands for the character of that code, so that a
// value keeps one line whatever it holds.
std::string DecodificarEscapesIni(std::string_view valor);
// CR and LF as "\x0D" and "\x0A", and a backslash that would read as an escape as "\x5C".
std::string CodificarEscapesIni(std::string_view valor);

}  // namespace qvx
