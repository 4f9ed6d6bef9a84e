#pragma once
// An item's value as the tax authority and the SAT device recompute it: quantity × unit price
// rounded once to cents, halves up, from the exact decimal values. The models hold vUnCom as a
// double: its shortest decimal text is the value the document wrote.

#include <charconv>
#include <cstdint>
#include <stdexcept>

#include "fiscal/core/amount.h"

namespace qvx::test {

inline Amount ValorDoProdutoExato(Amount qCom, double vUnCom)
{
    char texto[64];
    const auto [fim, erro] = std::to_chars(texto, texto + sizeof texto, vUnCom, std::chars_format::fixed);
    if (erro != std::errc())
        throw std::invalid_argument("vUnCom ilegível");
    __extension__ typedef __int128 Largo;
    Largo unitario = 0;
    int casas = -1;
    bool negativo = false;
    for (const char* c = texto; c != fim; ++c) {
        if (*c == '-')
            negativo = true;
        else if (*c == '.')
            casas = 0;
        else {
            unitario = unitario * 10 + (*c - '0');
            if (casas >= 0)
                ++casas;
        }
    }
    casas = casas < 0 ? 0 : casas;
    // qCom carries four decimals: the product has 4 + casas, cut to two with half up
    Largo divisor = 1;
    for (int i = 0; i < Amount::kCasas + casas - 2; ++i)
        divisor *= 10;
    Largo produto = Largo(qCom.raw()) * unitario;
    const bool sinal = negativo != (produto < 0);
    if (produto < 0)
        produto = -produto;
    const Largo centavos = (produto + divisor / 2) / divisor;
    const std::int64_t bruto = static_cast<std::int64_t>(centavos * (Amount::kEscala / 100));
    return Amount::fromRaw(sinal ? -bruto : bruto);
}

}  // namespace qvx::test
