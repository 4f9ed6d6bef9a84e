#pragma once
// Municipality names and IBGE codes from the per-state text files "MunIBGE-UF<code>.txt"
// (São Paulo: MunIBGE-UF35.txt): each line holds the seven-digit code in characters 1-7, one
// separator and the name from character 9 on. A UTF-8 or UTF-16 byte-order mark selects that
// encoding, otherwise the file is Windows-1252. The folder is the one given, or "MunIBGE"
// under the program folder when none is given.

#include <string>
#include <string_view>

namespace qvx {

// The name on the first line that contains the code, without the code and trimmed; empty
// when the file or the line is missing.
std::string ObterNomeMunicipio(std::string_view AxUF, int AcMun, std::string_view APathArqMun = {});

// The code on the first line whose name (accents and letter case ignored) begins with the
// wanted name at character 9; 0 when the file or the line is missing. A matching line that
// does not begin with a number raises EQvxDFeException.
int ObterCodigoMunicipio(std::string_view AxMun, std::string_view AxUF, std::string_view APathArqMun = {});

}  // namespace qvx
