#pragma once
// The printed forms of the registration numbers, postal codes and telephones of the
// fiscal documents ("11.222.333/0001-81", "01001-000", "(11)3333-4444"). A value whose
// digits do not make the expected length is printed as it was given.

#include <string>
#include <string_view>

namespace qvx {

std::string FormatarCNPJ(std::string_view numero);
std::string FormatarCPF(std::string_view numero);
// The CNPJ form for more than 11 digits, the CPF form otherwise.
std::string FormatarCNPJouCPF(std::string_view numero);
// Eight digits, the integer filled with zeros on the left.
std::string FormatarCEP(int cep);
// With the area code for 10 or 11 digits; 8 or 9 digits without it.
std::string FormatarFone(std::string_view fone);
// The state registration in the form of its state; "ISENTO" and unknown forms as given.
std::string FormatarIE(std::string_view ie, std::string_view uf);

}  // namespace qvx
