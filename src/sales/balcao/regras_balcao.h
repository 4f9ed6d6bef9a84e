#pragma once
// Where the counter sale's entry differs from the point of sale's: its own split of a
// weighed-item label and the limits of its quantity field. Everything else (quantity
// before "*", the bounds, the stock, the promotion, the scale texts) is the point of sale's.

#include "sales/pdv/codigo_pdv.h"

namespace qvx::balcao {

// The quantity field: three decimals up to 999; the price field is the point of sale's.
inline constexpr int kDecimaisQuantidade = 3;
inline constexpr double kQuantidadeCampoMaxima = 999;

// As the point of sale reads "quantity*code" (the quantity within the counter's quantity
// field's limits, refused naming "Quantidade") and a plain code; a weighed-item label is
// split here: after its first digit, `larguraProduto` characters of product code, written
// back without leading zeros, then the weight in grams up to the check digit. A product
// or weight part that is not a number gives "Informações inválidas!".
pdv::Interpretacao InterpretaCodigoBalcao(const QString& texto, const pdv::ConfigEtiqueta& config);

// A label's weight below 1 of a product sold in "UN" or "PC" is a count of pieces.
double QuantidadeEtiqueta(double quantidade, const QString& unidade);

}  // namespace qvx::balcao
