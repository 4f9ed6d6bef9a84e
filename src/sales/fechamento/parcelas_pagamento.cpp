/*
 * Keeps the payment lines in one list, where a new amount either grows a line of the same form or
 * is appended. The rule given at construction decides which cash line may grow and whether advance
 * lines can be removed; totals are summed from the lines at each call.
 */
#include "sales/fechamento/parcelas_pagamento.h"

#include "platform/prompt.h"
#include "platform/rounding.h"

namespace qvx::fechamento {

void ParcelasPagamentos::insereParcela(int id_formapgto, const QString& desc_formapgto, double valor,
                                       const QString& nro_autorizacao, bool flag_dinheiro, bool flag_antecipado,
                                       bool flag_fiado, int id_conta)
{
    // Rounded before the test, so 0.004 becomes 0 and is refused.
    valor = roundCents(valor);
    if (valor <= 0) {
        informar(QStringLiteral("Valor inválido!"));
        return;
    }
    if (flag_dinheiro) {
        // AntecipadoFixo looks for a line not marked as advance, PlanoEntrega for one that is;
        // without a match the payment is appended below.
        for (ParcelaPagamento& p : linhas_)
            if (p.id_formapgto == id_formapgto && p.antecipado == (regra_ == RegraParcelas::PlanoEntrega)) {
                p.valor = roundCents(p.valor + valor);
                return;
            }
    }
    if (flag_fiado) {
        for (ParcelaPagamento& p : linhas_)
            if (p.id_formapgto == id_formapgto) {
                p.valor = roundCents(p.valor + valor);
                return;
            }
    }
    linhas_.append({id_formapgto, desc_formapgto, valor, nro_autorizacao, flag_dinheiro, flag_antecipado, flag_fiado,
                    flag_fiado ? id_conta : 0});
}

bool ParcelasPagamentos::removeParcela(int i)
{
    // The range is tested first, so linhas_[i] is read only for an existing line.
    if (i < 0 || i >= linhas_.size() || (linhas_[i].antecipado && regra_ == RegraParcelas::AntecipadoFixo))
        return false;
    linhas_.removeAt(i);
    return true;
}

double ParcelasPagamentos::total_antecipado() const
{
    double total = 0;
    for (const ParcelaPagamento& p : linhas_)
        if (p.antecipado)
            total += p.valor;
    return roundCents(total);
}

double ParcelasPagamentos::total_pagamento() const
{
    double total = 0;
    for (const ParcelaPagamento& p : linhas_)
        total += p.valor;
    return roundCents(total);
}

}  // namespace qvx::fechamento
