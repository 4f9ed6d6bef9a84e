#include "restaurant/itens/preco_item_fracionado.h"

#include <algorithm>

#include "platform/rounding.h"

namespace qvx::restaurante {
namespace {

bool categoriasDiferentes(const QList<ParteItemFracionado>& partes)
{
    return std::any_of(partes.cbegin(), partes.cend(), [&](const ParteItemFracionado& p) {
        return p.id_categoria != partes.first().id_categoria;
    });
}

}  // namespace

double RecalculaItemFracionado(QList<ParteItemFracionado>& partes, const QString& tamanho,
                               const QString& tamanho_desc, const RegrasItemFracionado& regras)
{
    if (partes.isEmpty())
        return 0.0;
    const int n = int(partes.size());
    const bool setenta = regras.b_70pc_categoria_diferente;
    const bool aplicaSetenta = setenta && categoriasDiferentes(partes);
    for (ParteItemFracionado& p : partes) {
        // 70 % of the whole price for a share of 1/N
        p.valor_unit = aplicaSetenta ? p.valor_unit_ref * 0.7 * n : p.valor_unit_ref;
        p.b_70pc_valor_unit = aplicaSetenta;
    }

    double valor = 0.0;
    if (regras.b_item_maior_valor && !setenta) {
        for (const ParteItemFracionado& p : partes)
            valor = std::max(valor, p.valor_unit);
    } else {
        double soma = 0.0;
        for (const ParteItemFracionado& p : partes)
            soma += p.valor_unit;
        valor = roundCents(soma / n);
    }

    for (int i = 0; i < n; ++i) {
        ParteItemFracionado& p = partes[i];
        p.nro_item = i + 1;
        p.quantidade = 1.0 / n;
        p.tamanho = tamanho;
        p.tamanho_desc = tamanho_desc;
        if (regras.b_item_maior_valor) {
            if (!setenta)
                p.valor_unit = valor;
            p.valor_fracionado = valor / n;
        } else {
            p.valor_fracionado = p.valor_unit / n;
        }
    }
    return valor;
}

QString RecusaNovaParte(const QList<ParteItemFracionado>& partes, int id_material)
{
    for (const ParteItemFracionado& p : partes)
        if (p.id_material == id_material)
            return QStringLiteral("Item já informado!");
    if (partes.size() >= kMaximoPartesFracionado)
        return QStringLiteral("Não é possível informar mais itens!");
    return {};
}

}  // namespace qvx::restaurante
