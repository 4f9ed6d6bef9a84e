#pragma once
// The amounts of the fiscal document models: fixed point with four decimals, an int64
// scaled by 10,000, so that sums of amounts are exact. Conversions from doubles and texts
// round on the decimal value through the shared rounding rules.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/rounding.h"

namespace qvx {

class Amount {
public:
    static constexpr std::int64_t kEscala = 10'000;
    static constexpr int kCasas = 4;

    constexpr Amount() = default;
    static constexpr Amount fromRaw(std::int64_t raw) { return Amount(raw); }
    // The double's decimal value rounded to four decimals ("2.67555" -> 2.6756 half-even).
    // Throws std::invalid_argument for NaN or infinity, std::out_of_range beyond the range.
    static Amount fromDouble(double valor, RoundingMode modo = RoundingMode::HalfEven);
    // A decimal text with "." or "," as separator (blanks around it allowed), rounded to four
    // decimals; nothing when it is no number or out of range.
    static std::optional<Amount> parse(std::string_view texto, RoundingMode modo = RoundingMode::HalfEven);

    constexpr std::int64_t raw() const { return valor_; }
    double toDouble() const;
    constexpr bool isZero() const { return valor_ == 0; }

    // Rounded to 0 to 4 decimals.
    Amount rounded(int casas, RoundingMode modo = RoundingMode::HalfEven) const;
    // Fixed decimals, no grouping ("12.50"); more than four decimals are filled with zeros.
    std::string toString(int casas = kCasas, char separador = '.', RoundingMode modo = RoundingMode::HalfEven) const;

    // Arithmetic throws std::overflow_error instead of wrapping around.
    Amount operator+(Amount outro) const;
    Amount operator-(Amount outro) const;
    Amount operator-() const;
    Amount operator*(std::int64_t fator) const;
    Amount& operator+=(Amount outro) { return *this = *this + outro; }
    Amount& operator-=(Amount outro) { return *this = *this - outro; }

    friend constexpr auto operator<=>(Amount, Amount) = default;

private:
    constexpr explicit Amount(std::int64_t raw) : valor_(raw) {}
    std::int64_t valor_ = 0;
};

// Above zero: the test of the documents' optional groups, written only with a value.
constexpr bool positivo(Amount valor) { return valor > Amount(); }

}  // namespace qvx
