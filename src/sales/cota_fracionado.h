#pragma once
// The share each part of a fractional item stores as its quantity. The item's quantity column
// keeps thousandths, so a third cannot be stored as 1/3: the parts take whole thousandths that
// add up to exactly one item (0,333 / 0,333 / 0,334), the last part taking the odd ones. What a
// part is priced on is this stored share, so that its line is the one its document states.

#include <QString>

namespace qvx {

// The share of the part at `posicao` (1 to `partes`) of a composition of `partes` parts.
double CotaParteFracionado(int posicao, int partes);

// "1/2", "1/3" or "1/4" when `quantidade`, to three decimals, is one part's share of a
// composition of that many parts (the last part's odd thousandths included), else empty.
QString TextoFracao(double quantidade);

}  // namespace qvx
