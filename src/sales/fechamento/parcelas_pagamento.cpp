#include "sales/fechamento/parcelas_pagamento.h"

#include "platform/prompt.h"
#include "platform/rounding.h"

namespace qvx::fechamento {

void ParcelasPagamentos::insereParcela(int id_formapgto, const QString& desc_formapgto, double valor,
                                       const QString& nro_autorizacao, bool flag_dinheiro, bool flag_antecipado,
                                       bool flag_fiado)
{
    if (valor <= 0) {
        informar(QStringLiteral("Valor inválido!"));
        return;
    }
    if (flag_dinheiro) {
        for (ParcelaPagamento& p : linhas_)
            if (p.id_formapgto == id_formapgto && !p.antecipado) {
                p.valor = roundCents(p.valor + valor);
                return;
            }
    }
    linhas_.append({id_formapgto, desc_formapgto, valor, nro_autorizacao, flag_dinheiro, flag_antecipado, flag_fiado});
}

double ParcelasPagamentos::total_pagamento() const
{
    double total = 0;
    for (const ParcelaPagamento& p : linhas_)
        total += p.valor;
    return roundCents(total);
}

}  // namespace qvx::fechamento
