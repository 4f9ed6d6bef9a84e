#pragma once
// The 27 Brazilian states with their IBGE codes. Besides them, the codes 90 and 91 are valid
// codes that stand for "DF", and "EX" (abroad) is a valid abbreviation without a code.
// Abbreviations are compared in upper case, exactly.

#include <string>
#include <string_view>

namespace qvx {

struct EstadoIBGE {
    std::string_view uf;
    int codigo;
    int offsetMinutos;  // the state's UTC offset outside daylight saving
};

// The table in its fixed order (AC, AL, AP, AM, BA, CE, DF, ES, GO, MA, MT, MS, MG, PA, PB,
// PR, PE, PI, RJ, RN, RS, RO, RR, SC, SP, SE, TO); nullptr when not found.
const EstadoIBGE* EstadoPorUF(std::string_view uf);
const EstadoIBGE* EstadoPorCodigo(int codigo);

// IBGE code; 0 for an abbreviation not in the table and for "EX".
int UFparaCodigo(std::string_view UF);
// Abbreviation; "DF" for 90 and 91; empty for any other code not in the table.
std::string CodigoParaUF(int codigo);
// The 27 abbreviations and "EX".
bool ValidarUF(std::string_view UF);
// The 27 codes, 90 and 91.
bool ValidarCodigoUF(int Codigo);

// Searches the 27 states only: -1 and the empty text when not found (90, 91 and "EX" are not).
int UFtoCUF(std::string_view UF);
std::string CUFtoUF(int CUF);

}  // namespace qvx
