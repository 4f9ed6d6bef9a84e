#pragma once
// The arithmetic of a product's price: cost price, recipe cost, margin and sale price,
// the term price and the delivery-platform price. No rounding: the values keep full
// precision and the edits show two decimals.

#include <QString>
#include <optional>

namespace qvx::cadastros {

struct ComposicaoPreco {
    double custo = 0.0;         // mat_012
    double custoReceita = 0.0;  // mat_006
    double preco = 0.0;         // mat_008
    double margem = 0.0;        // mat_018, in percent
};

// After the cost or the margin changes: (recipe cost + cost) plus the margin on it, when
// cost and margin are both above 0; nothing otherwise.
std::optional<double> precoPelaMargem(const ComposicaoPreco& c);

// After the price changes: the margin of the price over recipe cost + cost, when that
// cost is above 0; nothing otherwise.
std::optional<double> margemPeloPreco(const ComposicaoPreco& c);

// The company's term price: the price plus its term margin, when the company works with
// one and the price is above 0; nothing otherwise (the term price is left alone).
struct MargemPrazo {
    bool ativa = false;       // empresas.b_utiliza_margem_preco_prazo
    double percentual = 0.0;  // empresas.margem_preco_prazo
};
std::optional<double> precoAPrazo(double preco, const MargemPrazo& margem);

// The delivery-platform price derived from the sale price with the company's percentage.
double precoIfood(double preco, double porcentagemIfood);

// The size price column that takes the price of the default size ("P", "M", "G", "GG",
// "E"); empty for any other size.
QString campoPrecoTamanho(const QString& tamanho);

}  // namespace qvx::cadastros
