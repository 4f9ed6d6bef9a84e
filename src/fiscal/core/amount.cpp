/*
 * Converts, rounds, prints and calculates fixed-point amounts held as an int64 scaled by 10,000.
 * Texts are parsed digit by digit into an unsigned magnitude, and doubles are first turned into
 * decimal text and take the same path. Rounding works on the magnitude and puts the sign back
 * afterwards, so 1.5 and -1.5 round alike. A result that does not fit is never wrapped: parse
 * returns nothing, the other operations throw.
 */
#include "fiscal/core/amount.h"

#include <limits>
#include <stdexcept>

namespace qvx {
namespace {

constexpr const char* kForaDoIntervalo = "Valor fora do intervalo do tipo monetário";

// Gives 1 for zero or a negative exponent; an int64 holds the result up to an exponent of 18.
std::int64_t pow10(int n)
{
    std::int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// Whether dropping a remainder `resto` of a unit `unidade` moves the kept quotient away from
// zero under the mode.
bool arredondaParaFora(std::int64_t quociente, std::int64_t resto, std::int64_t unidade, RoundingMode modo)
{
    switch (modo) {
    case RoundingMode::Truncate: return false;
    case RoundingMode::Up: return resto > 0;
    case RoundingMode::HalfUp: return resto * 2 >= unidade;
    // A tie goes to the even quotient. At two decimals 1.2350 has quotient 123 and remainder 50 of
    // 100, and becomes 1.24; 1.2450 has quotient 124 and stays 1.24.
    case RoundingMode::HalfEven: return resto * 2 > unidade || (resto * 2 == unidade && quociente % 2 == 1);
    }
    return false;
}

// The same decision on the digits beyond the fourth decimal of a text.
bool arredondaParaFora(std::int64_t quociente, std::string_view descartados, RoundingMode modo)
{
    // Dropped digits that are all zeros lose nothing, so even Up leaves 1.50000 at 1.5.
    const bool algum = descartados.find_first_not_of('0') != std::string_view::npos;
    if (!algum)
        return false;
    switch (modo) {
    case RoundingMode::Truncate: return false;
    case RoundingMode::Up: return true;
    case RoundingMode::HalfUp: return descartados[0] >= '5';
    case RoundingMode::HalfEven:
        if (descartados[0] != '5')
            return descartados[0] > '5';
        // After a leading 5, a later digit other than zero puts the rest above half; otherwise it
        // is a tie and the last kept digit decides. "2.67545" keeps 26754, which is even, and
        // stays 2.6754.
        return descartados.find_first_not_of('0', 1) != std::string_view::npos || quociente % 2 == 1;
    }
    return false;
}

// Strips spaces only; a tab or line break stays and makes parse refuse the text.
std::string trimmed(std::string_view t)
{
    while (!t.empty() && t.front() == ' ')
        t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ')
        t.remove_suffix(1);
    return std::string(t);
}

}  // namespace

std::optional<Amount> Amount::parse(std::string_view texto, RoundingMode modo)
{
    const std::string t = trimmed(texto);
    std::size_t i = 0;
    bool negativo = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+'))
        negativo = t[i++] == '-';
    std::string inteiros;
    std::string decimais;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9')
        inteiros.push_back(t[i++]);
    if (i < t.size() && (t[i] == '.' || t[i] == ',')) {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            decimais.push_back(t[i++]);
    }
    // Text left over after the number refuses the whole: "1.234,56" stops at the comma, as only
    // one separator is read. ".5" and "5." pass, a lone sign or separator does not.
    if (i != t.size() || (inteiros.empty() && decimais.empty()))
        return std::nullopt;

    // The padding gives exactly four decimals, so the joined digits are already the scaled value:
    // "2.5" gives "2" and "5000", raw 25000.
    const std::string mantidos = (decimais + "0000").substr(0, kCasas);
    const std::string_view descartados = decimais.size() > kCasas ? std::string_view(decimais).substr(kCasas) : "";
    const auto limite = static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());
    unsigned long long bruto = 0;
    for (char c : inteiros + mantidos) {
        // Tested before multiplying, so that bruto * 10 plus the digit never exceeds the int64
        // maximum.
        if (bruto > (limite - static_cast<unsigned>(c - '0')) / 10)
            return std::nullopt;
        bruto = bruto * 10 + static_cast<unsigned>(c - '0');
    }
    if (arredondaParaFora(static_cast<std::int64_t>(bruto), descartados, modo)) {
        if (bruto == limite)
            return std::nullopt;
        ++bruto;
    }
    const auto valor = static_cast<std::int64_t>(bruto);
    return Amount(negativo ? -valor : valor);
}

Amount Amount::fromDouble(double valor, RoundingMode modo)
{
    // The text is requested with kCasas decimals in the same mode, so parse has no further digits
    // to round.
    const auto resultado = parse(roundedDecimalText(valor, kCasas, modo), modo);
    if (!resultado)
        throw std::out_of_range(kForaDoIntervalo);
    return *resultado;
}

// Division of two exact doubles is correctly rounded: the nearest double to the decimal value.
double Amount::toDouble() const { return static_cast<double>(valor_) / kEscala; }

Amount Amount::rounded(int casas, RoundingMode modo) const
{
    if (casas >= kCasas)
        return *this;
    // A negative number of decimals counts as 0, which makes the unit 10,000.
    const std::int64_t unidade = pow10(kCasas - (casas < 0 ? 0 : casas));
    const bool negativo = valor_ < 0;
    // The magnitude as unsigned, so that the most negative value does not overflow.
    const unsigned long long magnitude =
        negativo ? 0ULL - static_cast<unsigned long long>(valor_) : static_cast<unsigned long long>(valor_);
    auto quociente = static_cast<std::int64_t>(magnitude / static_cast<unsigned long long>(unidade));
    const auto resto = static_cast<std::int64_t>(magnitude % static_cast<unsigned long long>(unidade));
    if (arredondaParaFora(quociente, resto, unidade, modo))
        ++quociente;
    std::int64_t resultado = 0;
    // Rounding away from zero can leave the range: the largest raw value, ending in 5807, goes up
    // to a multiple of 10,000 that no int64 holds.
    if (__builtin_mul_overflow(quociente, unidade, &resultado))
        throw std::overflow_error(kForaDoIntervalo);
    return Amount(negativo ? -resultado : resultado);
}

std::string Amount::toString(int casas, char separador, RoundingMode modo) const
{
    const int mostradas = casas < 0 ? 0 : casas;
    // Rounding comes first, so the cut to fewer decimals below removes only zeros. The sign is
    // read from the rounded value, so -0.001 at two decimals prints "0.00" with no minus.
    const Amount r = rounded(mostradas, modo);
    const bool negativo = r.valor_ < 0;
    const unsigned long long magnitude =
        negativo ? 0ULL - static_cast<unsigned long long>(r.valor_) : static_cast<unsigned long long>(r.valor_);
    std::string texto = std::to_string(magnitude / kEscala);
    if (mostradas > 0) {
        std::string fracao = std::to_string(magnitude % kEscala);
        // Restores the leading zeros a number loses as text: 0.05 has the fraction 500, which must
        // read "0500".
        fracao.insert(0, kCasas - fracao.size(), '0');
        if (mostradas < kCasas)
            fracao.resize(static_cast<std::size_t>(mostradas));
        else
            fracao.append(static_cast<std::size_t>(mostradas - kCasas), '0');
        texto += separador + fracao;
    }
    return negativo ? "-" + texto : texto;
}

Amount Amount::operator+(Amount outro) const
{
    std::int64_t r = 0;
    if (__builtin_add_overflow(valor_, outro.valor_, &r))
        throw std::overflow_error(kForaDoIntervalo);
    return Amount(r);
}

Amount Amount::operator-(Amount outro) const
{
    std::int64_t r = 0;
    if (__builtin_sub_overflow(valor_, outro.valor_, &r))
        throw std::overflow_error(kForaDoIntervalo);
    return Amount(r);
}

// Subtracting from zero uses the overflow check of operator-, as the most negative raw value has
// no positive counterpart.
Amount Amount::operator-() const { return Amount() - *this; }

// The factor is a plain integer, not a scaled one, so the product keeps the scale and needs no
// rounding.
Amount Amount::operator*(std::int64_t fator) const
{
    std::int64_t r = 0;
    if (__builtin_mul_overflow(valor_, fator, &r))
        throw std::overflow_error(kForaDoIntervalo);
    return Amount(r);
}

}  // namespace qvx
