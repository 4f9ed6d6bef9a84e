#pragma once
// Field validators that the document writers consult before raising their alerts: state
// registration, CNPJ, CPF, GTIN, SUFRAMA registration, municipality, country, service list,
// referenced-document model and plain digit texts.

#include <cstdint>
#include <string_view>

namespace qvx {

// True exactly when the matching check of the validator pack reports nothing.
bool ValidarCNPJ(std::string_view numero);
bool ValidarCPF(std::string_view numero);
bool ValidarCNPJouCPF(std::string_view numero);
bool ValidarGTIN(std::string_view numero);
bool ValidarPrefixoGTIN(std::string_view numero);
bool ValidarIE(std::string_view IE, std::string_view UF);

// SUFRAMA registration: at least nine digits (punctuation ignored), the ninth being the
// modulo-11 digit of the first eight with weights 9 down to 2 (a value above 9 becomes 0).
bool ValidarISUF(std::string_view ISUF);

// Seven-digit IBGE municipality code: 9999999 (abroad), the nine listed codes whose digit
// does not follow the rule, or a code of a valid state with the right check digit.
bool ValidarMunicipio(int Municipio);

// 1 for a code of the country table; otherwise 0 when its check digit is right, -1 when not.
std::int16_t ValidarCodigoPais(int iPais);

// The code (item and subitem without the dot) is in the municipal service list.
bool ValidarCListServ(int cListServ);

// Model of a referenced document: 1 only below layout 4.00, 1 and 2 from 4.00 on.
bool ValidarMod(int modelo, double versao);

// Not empty and made only of "0" to "9".
bool ValidarNumeros(std::string_view s);

}  // namespace qvx
