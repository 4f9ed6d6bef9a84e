#pragma once
// The price of a fractional item: its parts each take a share (a half, a third, a quarter),
// priced by the average of their prices, by the dearest one, or at 70 % of their own whole
// price when they come from different categories.

#include <QList>

#include "sales/servicos_restaurante.h"

namespace qvx::restaurante {

struct RegrasItemFracionado {
    bool b_item_maior_valor = false;          // every part at the dearest price
    bool b_70pc_categoria_diferente = false;  // 70 % of each whole price across categories
};

// 70 % of one whole unit at `base` sold as a quantity of `numerador`/`denominador` of a unit:
// the unit price base × 0,7 ÷ quantity, in cents (a unit price is stored with two decimals,
// and its line is reckoned on what is stored), halves to the even cent. Reckoned exactly from
// the base's cents, so that no binary neighbour of a half cent decides it.
double PrecoSetentaPorCento(double base, long long numerador, long long denominador);

// A fractional item has at most this many parts.
inline constexpr int kMaximoPartesFracionado = 4;

// Why a part of `id_material` cannot join `partes` ("Item já informado!" or "Não é possível
// informar mais itens!"); empty when it can.
QString RecusaNovaParte(const QList<ParteItemFracionado>& partes, int id_material);

// Renumbers the parts, gives each its stored share (thousandths adding up to one item), the
// composition's size, a unit price in cents by the rules and its line (share × unit price,
// as its document states it), and returns the composition price: the sum of those lines (0
// for no part). Unit prices start again from the parts' reference prices, so it may run
// after any change of the list.
double RecalculaItemFracionado(QList<ParteItemFracionado>& partes, const QString& tamanho,
                               const QString& tamanho_desc, const RegrasItemFracionado& regras);

}  // namespace qvx::restaurante
