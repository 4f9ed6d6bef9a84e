#pragma once
// Check rules of the CNPJ, the CPF and GTIN codes (the state registration has its own
// header). Each returns the empty text when the number is valid and the reason in
// Portuguese when it is not.

#include <string>
#include <string_view>

namespace qvx::validador {

// CNPJ and CPF by their federal check digits; only the digits of the text count.
std::string CNPJ(std::string_view numero);
std::string CPF(std::string_view numero);
// The CNPJ rule for more than 11 digits, the CPF rule otherwise.
std::string CNPJouCPF(std::string_view numero);

// GTIN-8, -12, -13 or -14 by the GS1 check digit.
std::string GTIN(std::string_view numero);
// The GS1 company prefix lies in a range that a GS1 member organisation issues (or in the
// ISSN/ISBN ranges); restricted-circulation, coupon and unassigned prefixes fail.
std::string PrefixoGTIN(std::string_view numero);

}  // namespace qvx::validador
