/*
 * Translates sale kinds to codes and labels, and codes back to kinds, by searching one table.
 * Outro has no row: it stands for a failed search, which gives an empty code or the label "Outro".
 */
#include "shell/tipo_venda.h"

#include <array>

namespace qvx {
namespace {

struct Tipo {
    TipoVenda tipo;
    const char* codigo;
    const char* texto;
};

// A new kind needs a row here and a larger count; without a row it would get an empty code and the
// label "Outro".
constexpr std::array<Tipo, 5> kTipos{{
    {TipoVenda::Pdv, "P", "PDV"},
    {TipoVenda::Balcao, "B", "Balcão"},
    {TipoVenda::Mesa, "M", "Mesa"},
    {TipoVenda::Comanda, "C", "Comanda"},
    {TipoVenda::Delivery, "D", "Delivery"},
}};

}  // namespace

QString CodigoTipoVenda(TipoVenda tipo)
{
    for (const Tipo& t : kTipos)
        if (t.tipo == tipo)
            return QString::fromUtf8(t.codigo);
    return {};
}

TipoVenda TipoVendaDoCodigo(const QString& codigo)
{
    // The match is exact, so "p" or "P " gives Outro.
    for (const Tipo& t : kTipos)
        if (codigo == QLatin1String(t.codigo))
            return t.tipo;
    return TipoVenda::Outro;
}

QString TextoTipoVenda(TipoVenda tipo)
{
    for (const Tipo& t : kTipos)
        if (t.tipo == tipo)
            return QString::fromUtf8(t.texto);
    return QStringLiteral("Outro");
}

}  // namespace qvx
