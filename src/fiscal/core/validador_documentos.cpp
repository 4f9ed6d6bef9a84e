/*
 * Checks CNPJ, CPF and GTIN numbers by recomputing their check digits, and the GTIN prefix against
 * a table of issued ranges. CNPJ and CPF first strip the text to its digits, while the GTIN checks
 * reject any other character. Length is settled before digits are read by index, since the helpers
 * don't check bounds. The two GTIN checks are independent: a number can pass one and fail the
 * other.
 */
#include "fiscal/core/validador_documentos.h"

#include <array>
#include <utility>

#include "fiscal/core/texto_util.h"

namespace qvx::validador {
namespace {

// Needs a non-empty text, because front() on an empty view is undefined; the callers test the
// length first.
bool allSameDigit(std::string_view d) { return d.find_first_not_of(d.front()) == std::string_view::npos; }

int digit(char c) { return c - '0'; }

// Sum of digits 0..weights.size()-1 of `d` times the weights.
template <std::size_t N>
int weightedSum(std::string_view d, const std::array<int, N>& weights)
{
    int sum = 0;
    for (std::size_t i = 0; i < N; ++i)
        sum += digit(d[i]) * weights[i];
    return sum;
}

// Remainders 0 and 1 would give 11 and 10, which don't fit one digit, so both become 0.
int mod11Digit(int sum)
{
    const int r = sum % 11;
    return r < 2 ? 0 : 11 - r;
}

struct PrefixRange {
    int from;
    int to;
};

// Three-digit GS1 prefixes issued by member organisations, the GS1 office and the ISSN and
// ISBN agencies. Gaps are restricted circulation (020-029, 040-049, 200-299), coupons
// (050-059, 980-999) or unassigned.
constexpr PrefixRange kIssuedPrefixes[] = {
    {0, 19},    {30, 39},   {60, 139},  {300, 380}, {383, 383}, {385, 385}, {387, 387}, {389, 390},
    {400, 440}, {450, 471}, {474, 509}, {520, 521}, {528, 531}, {535, 535}, {539, 549}, {560, 560},
    {569, 579}, {590, 590}, {594, 594}, {599, 601}, {603, 604}, {608, 609}, {611, 611}, {613, 613},
    {615, 631}, {640, 649}, {680, 681}, {690, 709}, {729, 746}, {750, 750}, {754, 755}, {759, 771},
    {773, 773}, {775, 775}, {777, 780}, {784, 784}, {786, 786}, {789, 790}, {800, 850}, {858, 860},
    {865, 865}, {867, 880}, {883, 885}, {888, 888}, {890, 890}, {893, 893}, {896, 896}, {899, 919},
    {930, 950}, {955, 955}, {958, 958}, {977, 979},
};

// Both ends of a range count as issued: 380 is found in 300-380, while 381 falls in the gap before
// 383 and fails.
bool isIssuedPrefix(int prefix)
{
    for (const auto& r : kIssuedPrefixes)
        if (prefix >= r.from && prefix <= r.to)
            return true;
    return false;
}

}  // namespace

std::string CNPJ(std::string_view numero)
{
    const std::string d = OnlyNumber(numero);
    if (d.size() != 14)
        return "CNPJ deve ter 14 dígitos";
    // Fourteen zeros would pass the arithmetic below, as both sums are 0 and give the digits 0 and
    // 0.
    if (allSameDigit(d))
        return "CNPJ inválido";
    // For 112223330001 the sums are 102 and 120, the remainders 3 and 10, and the digits 8 and 1.
    // The second sum includes d[12] as typed; if that digit is wrong, the comparison with dv1
    // fails anyway.
    const int dv1 = mod11Digit(weightedSum(d, std::array{5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    const int dv2 = mod11Digit(weightedSum(d, std::array{6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    if (digit(d[12]) != dv1 || digit(d[13]) != dv2)
        return "CNPJ inválido: dígito verificador incorreto";
    return {};
}

std::string CPF(std::string_view numero)
{
    const std::string d = OnlyNumber(numero);
    if (d.size() != 11)
        return "CPF deve ter 11 dígitos";
    // A CPF of one repeated digit satisfies both check digits: eleven ones give sums 54 and 65,
    // both with remainder 10 and so digit 1. Only this test stops them.
    if (allSameDigit(d))
        return "CPF inválido";
    const int dv1 = mod11Digit(weightedSum(d, std::array{10, 9, 8, 7, 6, 5, 4, 3, 2}));
    const int dv2 = mod11Digit(weightedSum(d, std::array{11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
    if (digit(d[9]) != dv1 || digit(d[10]) != dv2)
        return "CPF inválido: dígito verificador incorreto";
    return {};
}

// Twelve or thirteen digits get the CNPJ length message, and a text without digits gets the CPF
// one.
std::string CNPJouCPF(std::string_view numero)
{
    return OnlyNumber(numero).size() > 11 ? CNPJ(numero) : CPF(numero);
}

std::string GTIN(std::string_view numero)
{
    if (!StrIsNumber(numero))
        return "GTIN deve conter apenas dígitos";
    const std::size_t n = numero.size();
    if (n != 8 && n != 12 && n != 13 && n != 14)
        return "GTIN deve ter 8, 12, 13 ou 14 dígitos";
    // From the right, leaving the check digit out, the digits weigh 3, 1, 3, 1, ...
    int sum = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const std::size_t fromRight = n - 1 - i;
        sum += digit(numero[i]) * (fromRight % 2 == 1 ? 3 : 1);
    }
    // The outer modulo turns 10 into 0: 1234567 weighs 60, so its check digit is 0.
    const int dv = (10 - sum % 10) % 10;
    if (digit(numero[n - 1]) != dv)
        return "GTIN inválido: dígito verificador incorreto";
    return {};
}

std::string PrefixoGTIN(std::string_view numero)
{
    if (!StrIsNumber(numero))
        return "GTIN deve conter apenas dígitos";
    std::string gtin13;
    switch (numero.size()) {
    case 8: {
        // GTIN-8 below 100 are velocity codes for internal use, 960-969 are issued as GTIN-8
        // only, and the publication ranges have no GTIN-8.
        const int prefix = std::stoi(std::string(numero.substr(0, 3)));
        const bool gtin8Only = prefix >= 960 && prefix <= 969;
        // The upper bound is needed because the table also holds 977-979, the publication ranges.
        const bool issued = gtin8Only || (prefix >= 100 && prefix < 977 && isIssuedPrefix(prefix));
        return issued ? std::string() : "Prefixo do GTIN inválido";
    }
    // The added zero puts the prefix in the GTIN-13 table: a number starting with "21" is looked
    // up as 021, which lies in a gap and fails.
    case 12: gtin13 = "0" + std::string(numero); break;
    case 13: gtin13 = std::string(numero); break;
    case 14: gtin13 = std::string(numero.substr(1)); break;  // without the packaging indicator
    default: return "GTIN deve ter 8, 12, 13 ou 14 dígitos";
    }
    return isIssuedPrefix(std::stoi(gtin13.substr(0, 3))) ? std::string() : "Prefixo do GTIN inválido";
}

}  // namespace qvx::validador
