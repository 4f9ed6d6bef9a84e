#pragma once
// The closing of a sale (encerravenda) with its payment lines (encerravendaitem).

#include <QList>
#include <QString>

namespace qvx {

// One payment slot of the closing: the amount tendered in a payment form and the change
// given back on it (0 on every slot but the one that gives change).
struct PagamentoEncerramento {
    int id_formapgto = 0;
    double valor = 0.0;
    double troco = 0.0;
};

struct EncerramentoVenda {
    int id_venda = 0;
    double valor = 0.0;       // enc_003: the sale after discounts and surcharges
    double acrescimos = 0.0;  // enc_006
    double descontos = 0.0;   // enc_007
    QString cpf_consumidor;   // CPF or CNPJ of the sale at closing time
    QList<PagamentoEncerramento> pagamentos;  // slots 1, 2, 3; those without a value are skipped
    QString rota_fiscal;      // the closing's fiscal route; null: none recorded
};

// Writes the closing (the company's next enc_001, state 1, the form of the first slot
// with a value as its main form) and one payment line per slot with a value, numbered
// 1, 2, 3 in slot order, keeping the tendered amount less the change. All or nothing, in
// one statement: inside a caller's transaction a failure breaks the caller's unit.
// Returns enc_001.
int InsereEncerramentoVenda(const EncerramentoVenda& encerramento);

}  // namespace qvx
