#pragma once
// The value of one field of a fiscal document as the XML writer takes it and the reader
// gives it back: nothing, a text, a whole number, a double, an amount, a date-time or a
// boolean. The writer formats it by the field's type; the conversions below are the ones a
// document model needs to read a value into its own fields. A value without the reading
// asked for raises std::invalid_argument with the reason in Portuguese.

#include <concepts>
#include <string>
#include <string_view>
#include <variant>

#include "fiscal/core/amount.h"
#include "fiscal/core/data_hora.h"

namespace qvx {

class ValorCampo {
public:
    using Conteudo = std::variant<std::monostate, std::string, long long, double, Amount, TDateTime, bool>;

    ValorCampo() = default;
    ValorCampo(const char* texto) : valor_(std::string(texto ? texto : "")) {}
    ValorCampo(std::string texto) : valor_(std::move(texto)) {}
    ValorCampo(std::string_view texto) : valor_(std::string(texto)) {}
    template <std::integral I>
        requires(!std::same_as<I, bool> && !std::same_as<I, char>)
    ValorCampo(I numero) : valor_(static_cast<long long>(numero))
    {
    }
    template <std::floating_point F>
    ValorCampo(F numero) : valor_(static_cast<double>(numero))
    {
    }
    ValorCampo(Amount valor) : valor_(valor) {}
    ValorCampo(TDateTime dataHora) : valor_(dataHora) {}
    ValorCampo(bool logico) : valor_(logico) {}

    const Conteudo& conteudo() const { return valor_; }
    bool vazio() const { return std::holds_alternative<std::monostate>(valor_); }
    bool ehTexto() const { return std::holds_alternative<std::string>(valor_); }

    // A text for every kind: numbers with "." and no more decimals than they need, a
    // date-time as "yyyy-mm-dd hh:nn:ss", a boolean as "True" or "False", nothing as "".
    std::string AsString() const;
    // Numbers rounded to the nearest whole one (half to even); a text must be an optional
    // sign and digits. Nothing is 0, a boolean 1 or 0.
    long long AsInteger() const;
    // A text is a decimal number with "." or "," as separator. Nothing is 0.
    double AsFloat() const;
    // Rounded to four decimals on the decimal value.
    Amount AsAmount() const;
    // Only a date-time converts; nothing is the date-time origin.
    TDateTime AsDateTime() const;
    // A text "true" or "false" in any letter case, or a number (not 0 is true).
    bool AsBoolean() const;

private:
    Conteudo valor_;
};

}  // namespace qvx
