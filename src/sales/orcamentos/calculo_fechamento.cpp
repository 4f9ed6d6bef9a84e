/*
 * Works out a quote's closing amounts from its items total, keeping discount and surcharge as
 * money and converting percentages on the way in and out.
 */
#include "sales/orcamentos/calculo_fechamento.h"

#include "platform/brformat.h"
#include "platform/rounding.h"
#include "sales/orcamentos/orcamento.h"

namespace qvx::orcamentos {

CalculoFechamento::CalculoFechamento(double totalItens, double desconto, double acrescimo)
    : totalItens_(totalItens), desconto_(desconto), acrescimo_(acrescimo)
{
}

double CalculoFechamento::total() const { return TotalOrcamento(totalItens_, desconto_, acrescimo_); }

double CalculoFechamento::percentual(double valor) const
{
    // a quote of free items has no base for a percentage
    return totalItens_ == 0 ? 0.0 : valor / totalItens_ * 100.0;
}

// The rounded amount is what is kept, so a percentage may read back slightly different: 10% of
// 33.33 stores 3.33, which reads as about 9.99%.
double CalculoFechamento::valorDoPercentual(double percentual) const
{
    return roundCents(totalItens_ * percentual / 100.0);
}

// A count of zero or less returns the whole total instead of dividing.
double CalculoFechamento::valorParcela(int parcelas) const
{
    return parcelas > 0 ? roundCents(total() / parcelas) : total();
}

QString CalculoFechamento::textoParcela(int parcelas) const
{
    return QStringLiteral("O Valor das parcelas é R$") + br::formatFloat(QStringLiteral("0.00"), valorParcela(parcelas));
}

}  // namespace qvx::orcamentos
