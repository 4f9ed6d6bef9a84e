/*
 * Puts punctuation into document, postal code and phone numbers for display. Input is first
 * reduced to its digits, a mask is chosen by their count, and aplicarMascara merges the two. Text
 * whose digit count fits no mask comes back as it was given, so these functions format but do not
 * validate.
 */
#include "fiscal/core/documentos_formatados.h"

#include <array>

#include "fiscal/core/texto_util.h"

namespace qvx {
namespace {

// "9" stands for one digit of the number; anything else is copied. The number must have as
// many digits as the mask.
std::string aplicarMascara(std::string_view digitos, std::string_view mascara)
{
    std::string out;
    std::size_t i = 0;
    for (char c : mascara) {
        if (c != '9') {
            out.push_back(c);
            continue;
        }
        // The index is not checked, so callers compare the digit count with the mask first or pick
        // the mask by that count.
        out.push_back(digitos[i++]);
    }
    return out;
}

std::size_t digitosDaMascara(std::string_view mascara)
{
    std::size_t n = 0;
    for (char c : mascara)
        n += c == '9';
    return n;
}

std::string formatarSeCouber(std::string_view original, std::string_view mascara)
{
    const std::string digitos = OnlyNumber(original);
    // Since only digits are counted, a number that already has its punctuation is formatted again
    // to the same result. 11222333000181 becomes 11.222.333/0001-81.
    if (digitos.empty() || digitos.size() != digitosDaMascara(mascara))
        return std::string(original);
    return aplicarMascara(digitos, mascara);
}

// A state may have several rows, but their masks must differ in digit count, because the search
// stops at the first that fits and a later equal one would never be reached.
struct MascaraIE {
    std::string_view uf;
    std::string_view mascara;
};

// The customary forms of each state's registration, by the number of digits.
constexpr std::array kMascarasIE{
    MascaraIE{"AC", "99.999.999/999-99"}, MascaraIE{"AM", "99.999.999-9"},    MascaraIE{"BA", "999999-99"},
    MascaraIE{"BA", "9999999-99"},        MascaraIE{"CE", "99999999-9"},      MascaraIE{"DF", "99.999999.999-99"},
    MascaraIE{"ES", "999.999.99-9"},      MascaraIE{"GO", "99.999.999-9"},    MascaraIE{"MA", "99999999-9"},
    MascaraIE{"MG", "999.999.999/9999"},  MascaraIE{"MS", "99999999-9"},      MascaraIE{"MT", "9999999999-9"},
    MascaraIE{"PA", "99-999999-9"},       MascaraIE{"PB", "99999999-9"},      MascaraIE{"PE", "9999999-99"},
    MascaraIE{"PE", "99.9.999.9999999-9"}, MascaraIE{"PI", "99999999-9"},     MascaraIE{"PR", "99999999-99"},
    MascaraIE{"RJ", "99.999.99-9"},       MascaraIE{"RN", "99.999.999-9"},    MascaraIE{"RN", "99.9.999.999-9"},
    MascaraIE{"RO", "9999999999999-9"},   MascaraIE{"RR", "99999999-9"},      MascaraIE{"RS", "999/9999999"},
    MascaraIE{"SC", "999.999.999"},       MascaraIE{"SE", "99999999-9"},      MascaraIE{"SP", "999.999.999.999"},
};

}  // namespace

std::string FormatarCNPJ(std::string_view numero) { return formatarSeCouber(numero, "99.999.999/9999-99"); }

std::string FormatarCPF(std::string_view numero) { return formatarSeCouber(numero, "999.999.999-99"); }

std::string FormatarCNPJouCPF(std::string_view numero)
{
    // A count of 12 or 13 digits goes to the CNPJ mask, does not fit it, and so returns unchanged.
    return OnlyNumber(numero).size() > 11 ? FormatarCNPJ(numero) : FormatarCPF(numero);
}

// An int cannot keep a leading zero, so the number is brought to the mask's eight digits first:
// 1310100 gives 01310-100.
std::string FormatarCEP(int cep) { return aplicarMascara(Poem_Zeros(cep, 8), "99999-999"); }

std::string FormatarFone(std::string_view fone)
{
    const std::string digitos = OnlyNumber(fone);
    // The mask follows from the length alone: 1133334444 has ten digits and gives (11)3333-4444.
    switch (digitos.size()) {
    case 8: return aplicarMascara(digitos, "9999-9999");
    case 9: return aplicarMascara(digitos, "99999-9999");
    case 10: return aplicarMascara(digitos, "(99)9999-9999");
    case 11: return aplicarMascara(digitos, "(99)99999-9999");
    default: return std::string(fone);
    }
}

std::string FormatarIE(std::string_view ie, std::string_view uf)
{
    const std::string digitos = OnlyNumber(ie);
    const std::string estado = UpperCaseAscii(Trim(uf));
    // For BA, 8 digits take the first mask and 9 the second. An unknown state, another count or a
    // text without digits falls through to the original.
    for (const MascaraIE& m : kMascarasIE)
        if (m.uf == estado && digitosDaMascara(m.mascara) == digitos.size())
            return aplicarMascara(digitos, m.mascara);
    return std::string(ie);
}

}  // namespace qvx
