#pragma once
// The checks and the price of one point-of-sale item, as plain functions: the counter
// sale applies the same rules.

#include <QString>
#include <optional>

#include "sales/pdv/produto_pdv.h"

namespace qvx::pdv {

inline const QString kProdutoNaoEncontrado = QStringLiteral("Produto não encontrado!");
inline const QString kProdutoInativo =
    QStringLiteral("Não foi possível fazer a venda desse produto, pois se encontra inativo!");
inline const QString kEstoqueNegativo = QStringLiteral("Produto com estoque negativo, verifique...");
inline const QString kQuantidadeInvalida = QStringLiteral("Quantidade inválida!");
inline const QString kValorUnitarioInvalido = QStringLiteral("Valor unitário inválido!");

inline constexpr double kQuantidadeMinima = 0.001;
inline constexpr double kQuantidadeMaxima = 999999;
inline constexpr double kValorUnitarioMaximo = 99999999;
// What the price field and the quantity field accept.
inline constexpr double kValorDigitadoMaximo = 9999.99;

bool QuantidadeValida(double quantidade);
bool ValorUnitarioValido(double valor);

// With negative stock forbidden, the stock less the quantity must stay above zero.
bool EstoquePermite(const ProdutoPdv& produto, double quantidade);

// A weight at least the tare, with a tare, is taken net; otherwise as read.
double QuantidadeLiquidaBalanca(double peso, double tara);

// The product's live quantity in the sale plus this one, each rounded to a whole number,
// reaches its wholesale quantity.
bool AtingeAtacado(const ProdutoPdv& produto, double quantidade);

// The unit price before the cashier types one: the wholesale price when reached, else the
// price already chosen (list or term).
double PrecoUnitario(const ProdutoPdv& produto, double precoEscolhido, double quantidade);

struct ValoresItem {
    double desconto = 0;
    double total = 0;
};
// Quantity x price less `desconto`, or, with a promotion, its discount through
// CalculaDescontoItem in place of the given one.
ValoresItem ValoresDoItem(double quantidade, double valor_unit, double desconto,
                          std::optional<double> desconto_promocao);

// "Não foi possível obter o peso da balança. Detalhes:\r\n" and the reason of a reading code.
QString TextoSemPesoBalanca(double codigo);

}  // namespace qvx::pdv
