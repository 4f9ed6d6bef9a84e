#pragma once
// Pricing of one sale item: the promotion of its category and the discount, rounded so
// that the item total is always a two-decimal unit price times the quantity.

#include <QString>

namespace qvx {

// The discount is taken on quantity x unit price plus the surcharge, rounded half to even
// to cents; the cent difference that keeps the total a multiple of a two-decimal unit
// price moves into the discount. Requires quantidade > 0.
void CalculaDescontoItem(double desconto_percent, double quantidade, double valor_unitario, double acrescimo,
                         double& desconto_valor, double& valor_total);

// The discount of the company's active promotion of the category valid on the database
// server's weekday for the sale kind ("M" table, "C" tab, "D" delivery, "B" counter, any
// other the point of sale); with several, the lowest id_promocao. False, and the percent
// left untouched, when none applies.
bool BuscaPromocao(const QString& tipo_venda, int id_categoria, double& desconto_percent);

// The select of that promotion's discount, for statements that bring it along with other
// values: `categoria` is program text naming the category (a parameter or a column); it
// binds :emp and :ativa (situacao::kAtivo).
QString SqlDescontoPromocao(const QString& tipo_venda, const QString& categoria);

}  // namespace qvx
