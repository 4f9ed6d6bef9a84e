#pragma once
// The INI forms of the NF-e (a document, an event batch) come either as the INI text itself
// or as the name of a file holding it; this decides which and gives the INI document.

#include <string>

#include "fiscal/core/data_hora.h"
#include "fiscal/core/ini_file.h"

namespace qvx {

// INI text when it holds "[", "]" and "="; otherwise the name of a file (not empty, not
// XML-like, at most 254 characters) that must exist. Raises std::runtime_error with
// "String INI informada não é válida." or "Arquivo: <nome> não encontrado.".
DocumentoIni CarregarIniDeTextoOuArquivo(const std::string& AIniString);

// A date-time of an INI key: "dd/mm/yyyy hh:nn:ss" or "yyyy-mm-ddThh:nn:ss" (a date alone
// is its midnight); the empty text is no date. Raises std::invalid_argument for a malformed one.
TDateTime DataHoraDoIni(const std::string& texto);

}  // namespace qvx
