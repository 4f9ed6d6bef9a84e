#pragma once
// The two generic conversions between an enumeration member and its code text. Every pair
// of converters (TpAmbToStr / StrToTpAmb, ...) is one table of rows (member, code) handed
// to these, so that the codes stand in one place per enumeration and nowhere else.

#include <span>
#include <string>
#include <string_view>

#include "fiscal/core/texto_util.h"

namespace qvx {

template <class E>
struct CodigoEnumerado {
    E membro;
    std::string_view codigo;
};

// The code of the member's last row; the empty text when no row holds the member.
template <class E>
std::string EnumeradoToStr(E t, std::span<const CodigoEnumerado<E>> tabela)
{
    std::string_view resultado;
    for (const auto& linha : tabela)
        if (linha.membro == t)
            resultado = linha.codigo;
    return std::string(resultado);
}

// The member of the last row whose code equals `s` ignoring letter case, with `ok` True;
// when no row matches, `ok` is False and the result is the member of the first row.
template <class E>
E StrToEnumerado(bool& ok, std::string_view s, std::span<const CodigoEnumerado<E>> tabela)
{
    const CodigoEnumerado<E>* achado = nullptr;
    for (const auto& linha : tabela)
        if (SameTextAscii(s, linha.codigo))
            achado = &linha;
    ok = achado != nullptr;
    if (achado)
        return achado->membro;
    return tabela.empty() ? E{} : tabela.front().membro;
}

// The text at the member's ordinal, for tables that list every member in order.
template <class E>
std::string EnumeradoToStr2(E t, std::span<const std::string_view> textos)
{
    const auto i = static_cast<std::size_t>(t);
    return i < textos.size() ? std::string(textos[i]) : std::string();
}

}  // namespace qvx
