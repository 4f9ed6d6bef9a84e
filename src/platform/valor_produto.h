#pragma once
// An item's value as a fiscal document states it (vProd), and as the tax authority and the SAT
// device recompute it: quantity × unit price rounded once to cents from the exact product,
// halves away from zero. A sale's stored item takes this value too, so that its total is the
// document's and no discount is invented between them (0,5 × 3,33 = 1,67). Plain C++.

namespace qvx {

// Both in ten-thousandths; the result in cents.
long long ProdutoEmCentavos(long long quantidade_dez_milesimos, long long unitario_dez_milesimos);
// The four-decimal values the doubles stand for; the result in reais.
double ValorProduto(double quantidade, double unitario);

}  // namespace qvx
