/*
 * Converts the value of a field, held as one of several types, to the type the caller asks for.
 * Each conversion visits the held alternative: an absent value gives the neutral result of the
 * target type, a compatible one is converted, and one that makes no sense raises
 * std::invalid_argument with the value in its message. Text is read strictly by the helpers or by
 * Amount::parse, so trailing characters are refused and not ignored. The conversions leave the
 * held value unchanged.
 */
#include "fiscal/core/xml/valor_campo.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "fiscal/core/texto_util.h"
#include "platform/rounding.h"

namespace qvx {
namespace {

// Joins several lambdas into one overloaded object for std::visit. Each lambda names the exact
// type it takes, so that a bool, a long long and a double each find their own and none is reached
// by implicit conversion.
template <class... F>
struct Visitantes : F... {
    using F::operator()...;
};

// `leitura` names what the value is not, with its article and adjective ("um número válido").
[[noreturn]] void semConversao(std::string_view valor, std::string_view leitura)
{
    // Since this does not return, a lambda can end in a call to it without giving a value of its
    // result type.
    throw std::invalid_argument("\"" + std::string(valor) + "\" não é " + std::string(leitura));
}

// A decimal number with "." or "," as separator and nothing else around it but blanks.
bool lerDecimal(std::string_view texto, double& numero)
{
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are dealt with
    // beforehand. It ignores the locale and knows only the point, hence the comma's replacement.
    std::string t = Trim(texto);
    for (char& c : t)
        if (c == ',')
            c = '.';
    const char* inicio = t.data();
    if (!t.empty() && t.front() == '+')
        ++inicio;
    const char* fim = t.data() + t.size();
    const auto [ate, erro] = std::from_chars(inicio, fim, numero);
    // Requiring the whole text to be used refuses "1.234,56": it becomes "1.234.56" and reading
    // stops at the second point. The finite check is needed because std::from_chars also reads
    // "inf" and "nan".
    return erro == std::errc() && ate == fim && inicio != fim && std::isfinite(numero);
}

// An optional sign followed by digits.
bool lerInteiro(std::string_view texto, long long& numero)
{
    const std::string t = Trim(texto);
    const char* inicio = t.data();
    if (!t.empty() && t.front() == '+')
        ++inicio;
    const char* fim = t.data() + t.size();
    const auto [ate, erro] = std::from_chars(inicio, fim, numero);
    // A number beyond a long long sets an error and is refused, not clipped; "12,5" is refused
    // because reading stops at the comma.
    return erro == std::errc() && ate == fim && inicio != fim;
}

long long arredondarInteiro(double numero)
{
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    const double r = roundDecimal(numero, 0, RoundingMode::HalfEven);
    // Converting a double outside the range of a long long is undefined behaviour. The bound lies
    // a little under the true limit, about 9.223e18, so the cast below always fits.
    if (!std::isfinite(r) || std::fabs(r) > 9.2e18)
        throw std::invalid_argument("Número fora do intervalo de um inteiro");
    return static_cast<long long>(r);
}

// The amount's decimals without the trailing zeros ("12.5", "3").
std::string textoAmount(Amount valor)
{
    std::string texto = valor.toString(Amount::kCasas);
    // The decimal point stops this loop from eating zeros of the whole part: "10.00" shrinks to
    // "10." and then to "10". It relies on toString giving decimals.
    while (texto.back() == '0')
        texto.pop_back();
    if (texto.back() == '.')
        texto.pop_back();
    return texto;
}

std::string textoDataHora(TDateTime dataHora) { return FormatarDataHora(dataHora, "yyyy-mm-dd hh:nn:ss"); }

}  // namespace

std::string ValorCampo::AsString() const
{
    // The "True" and "False" written for a bool are words that AsBoolean reads back.
    return std::visit(Visitantes{
                          [](std::monostate) { return std::string(); },
                          [](const std::string& t) { return t; },
                          [](long long n) { return std::to_string(n); },
                          [](double n) { return shortestDecimal(n); },
                          [](Amount a) { return textoAmount(a); },
                          [](TDateTime d) { return textoDataHora(d); },
                          [](bool b) { return std::string(b ? "True" : "False"); },
                      },
                      valor_);
}

long long ValorCampo::AsInteger() const
{
    // Text must already be whole, so "12.5" raises, while a double of 12.5 is rounded to 12. An
    // Amount is rounded to no decimals first, which makes the division by its scale exact. Dates
    // have no integer form and raise.
    return std::visit(Visitantes{
                          [](std::monostate) { return 0LL; },
                          [](const std::string& t) {
                              long long n = 0;
                              if (!lerInteiro(t, n))
                                  semConversao(t, "um número inteiro válido");
                              return n;
                          },
                          [](long long n) { return n; },
                          [](double n) { return arredondarInteiro(n); },
                          [](Amount a) { return static_cast<long long>(a.rounded(0).raw() / Amount::kEscala); },
                          [](TDateTime d) -> long long { semConversao(textoDataHora(d), "um número inteiro válido"); },
                          [](bool b) { return b ? 1LL : 0LL; },
                      },
                      valor_);
}

double ValorCampo::AsFloat() const
{
    // An absent value is 0, but a held text that is empty raises, as lerDecimal finds no digits in
    // it. Text may use either separator: "12,5" and "12.5" both give 12.5.
    return std::visit(Visitantes{
                          [](std::monostate) { return 0.0; },
                          [](const std::string& t) {
                              double n = 0;
                              if (!lerDecimal(t, n))
                                  semConversao(t, "um número válido");
                              return n;
                          },
                          [](long long n) { return static_cast<double>(n); },
                          [](double n) { return n; },
                          [](Amount a) { return a.toDouble(); },
                          [](TDateTime d) -> double { semConversao(textoDataHora(d), "um número válido"); },
                          [](bool b) { return b ? 1.0 : 0.0; },
                      },
                      valor_);
}

Amount ValorCampo::AsAmount() const
{
    return std::visit(Visitantes{
                          [](std::monostate) { return Amount(); },
                          [](const std::string& t) {
                              // Text goes straight to Amount and not through a double, so no
                              // binary rounding gets into its decimals.
                              const auto a = Amount::parse(t);
                              if (!a)
                                  semConversao(t, "um valor válido");
                              return *a;
                          },
                          [](long long n) { return Amount::fromRaw(Amount::kEscala) * n; },
                          [](double n) { return Amount::fromDouble(n); },
                          [](Amount a) { return a; },
                          [](TDateTime d) -> Amount { semConversao(textoDataHora(d), "um valor válido"); },
                          [](bool b) { return Amount::fromRaw(b ? Amount::kEscala : 0); },
                      },
                      valor_);
}

TDateTime ValorCampo::AsDateTime() const
{
    // An empty value gives the origin date, so callers must compare with DataHoraOrigem to tell
    // that no date was there.
    if (vazio())
        return DataHoraOrigem;
    if (const auto* d = std::get_if<TDateTime>(&valor_))
        return *d;
    // Text is not parsed as a date here: a held string such as "2024-01-31" raises, and so does a
    // number.
    semConversao(AsString(), "uma data válida");
}

bool ValorCampo::AsBoolean() const
{
    return std::visit(Visitantes{
                          [](std::monostate) { return false; },
                          [](const std::string& t) {
                              // The two words are tried before the number. Otherwise the text must
                              // be a whole number, where anything but 0 is true: "2" gives true,
                              // "0" false, and "yes" raises.
                              if (SameTextAscii(Trim(t), "true"))
                                  return true;
                              if (SameTextAscii(Trim(t), "false"))
                                  return false;
                              long long n = 0;
                              if (!lerInteiro(t, n))
                                  semConversao(t, "um valor lógico válido");
                              return n != 0;
                          },
                          [](long long n) { return n != 0; },
                          [](double n) { return n != 0.0; },
                          [](Amount a) { return !a.isZero(); },
                          [](TDateTime d) -> bool { semConversao(textoDataHora(d), "um valor lógico válido"); },
                          [](bool b) { return b; },
                      },
                      valor_);
}

}  // namespace qvx
