#pragma once
// Payment forms of a company (table formapgto): the fiscal payment type the NFC-e and the
// CF-e carry, the store-credit and return flags, card brand, ECF code and card-terminal
// use. A store-credit form needs the account its receivables go to.

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "registers/comum/recusa.h"

namespace qvx::cadastros {

// One entry of a combo: the stored code and its text.
struct OpcaoCodigo {
    QVariant codigo;
    QString descricao;
};

// The fiscal payment types (1 "Dinheiro" to 10 "Outros"), in the order of their codes.
QList<OpcaoCodigo> tiposPagamentoFiscal();
// "M" Master Card, "V" Visa, "A" American Express, "O" Outro.
const QList<OpcaoCodigo>& bandeirasCartao();

// The columns of a new form of the login company: the proposed number, the server's time,
// the user and the defaults. The fiscal type is left for the user to choose.
QVariantMap valoresNovaFormaPagamento();

// A store-credit form without an account: "Informe o tipo de conta para Fiado!".
Verificacao verificaContaFiado(bool fiado, const QVariant& idConta);

}  // namespace qvx::cadastros
