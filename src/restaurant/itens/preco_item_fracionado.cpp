#include "restaurant/itens/preco_item_fracionado.h"

#include <algorithm>
#include <cmath>

#include "platform/rounding.h"
#include "platform/valor_produto.h"
#include "sales/cota_fracionado.h"

namespace qvx::restaurante {
namespace {

bool categoriasDiferentes(const QList<ParteItemFracionado>& partes)
{
    return std::any_of(partes.cbegin(), partes.cend(), [&](const ParteItemFracionado& p) {
        return p.id_categoria != partes.first().id_categoria;
    });
}

}  // namespace

double PrecoSetentaPorCento(double base, long long numerador, long long denominador)
{
    if (numerador <= 0 || denominador <= 0)
        return 0.0;
    // in cents: base's cents × 7 × denominador ÷ (10 × numerador)
    const long long dividendo = std::llround(base * 100) * 7 * denominador;
    const long long divisor = 10 * numerador;
    long long centavos = dividendo / divisor;
    const long long resto = dividendo % divisor;
    if (2 * resto > divisor || (2 * resto == divisor && centavos % 2 != 0))
        ++centavos;
    return double(centavos) / 100;
}

double RecalculaItemFracionado(QList<ParteItemFracionado>& partes, const QString& tamanho,
                               const QString& tamanho_desc, const RegrasItemFracionado& regras)
{
    if (partes.isEmpty())
        return 0.0;
    const int n = int(partes.size());
    const bool setenta = regras.b_70pc_categoria_diferente;
    const bool aplicaSetenta = setenta && categoriasDiferentes(partes);
    for (ParteItemFracionado& p : partes) {
        // 70 % of the whole price for a share of 1/N (the reference × 0,7 × N)
        p.valor_unit = aplicaSetenta ? PrecoSetentaPorCento(p.valor_unit_ref, 1, n) : roundCents(p.valor_unit_ref);
        p.b_70pc_valor_unit = aplicaSetenta;
    }
    // every part at the dearest price; with the 70 % switch on the parts keep their own
    if (regras.b_item_maior_valor && !setenta) {
        double maior = 0.0;
        for (const ParteItemFracionado& p : partes)
            maior = std::max(maior, p.valor_unit);
        for (ParteItemFracionado& p : partes)
            p.valor_unit = maior;
    }

    // Each part is a line of its own: its stored share × its unit price, rounded once as its
    // document states it. The composition costs what its lines add up to, so the sale and
    // its document never differ by a cent between them.
    double valor = 0.0;
    for (int i = 0; i < n; ++i) {
        ParteItemFracionado& p = partes[i];
        p.nro_item = i + 1;
        p.quantidade = CotaParteFracionado(i + 1, n);
        p.tamanho = tamanho;
        p.tamanho_desc = tamanho_desc;
        p.valor_fracionado = p.valor_linha();
        valor += p.valor_fracionado;
    }
    return roundCents(valor);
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
