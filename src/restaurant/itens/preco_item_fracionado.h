#pragma once
// The price of a fractional item: its parts each take an equal share, priced by the
// average of their prices, by the dearest one, or at 70 % of their own whole price when
// they come from different categories.

#include <QList>

#include "sales/servicos_restaurante.h"

namespace qvx::restaurante {

struct RegrasItemFracionado {
    bool b_item_maior_valor = false;          // every part at the dearest price
    bool b_70pc_categoria_diferente = false;  // 70 % of each whole price across categories
};

// A fractional item has at most this many parts.
inline constexpr int kMaximoPartesFracionado = 4;

// Why a part of `id_material` cannot join `partes` ("Item já informado!" or "Não é possível
// informar mais itens!"); empty when it can.
QString RecusaNovaParte(const QList<ParteItemFracionado>& partes, int id_material);

// Renumbers the parts, gives each its share, the composition's size and its price, and
// returns the composition price (0 for no part). Unit prices start again from the parts'
// reference prices, so it may run after any change of the list.
double RecalculaItemFracionado(QList<ParteItemFracionado>& partes, const QString& tamanho,
                               const QString& tamanho_desc, const RegrasItemFracionado& regras);

}  // namespace qvx::restaurante
