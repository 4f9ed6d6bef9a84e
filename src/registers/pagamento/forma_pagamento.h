#pragma once
// Payment forms of a company (table formapgto): the fiscal payment type the NFC-e and the
// CF-e carry, the store-credit and return flags, card brand, ECF code and card-terminal
// use. A store-credit form needs the account its receivables go to.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

#include "registers/comum/recusa.h"
#include "shell/situacoes.h"

namespace qvx::cadastros {

struct FormaPagamento {
    int for_001 = 0;
    int emp_001 = 0;
    QString for_002;                   // description
    std::optional<int> sfi_codigo;     // fiscal payment type; chosen by the user
    bool b_fiado = false;              // store credit
    std::optional<int> id_conta;       // account of the store-credit receivables
    bool b_devolucao = false;          // the form a return is paid back in
    QString bandeira_cartao = QStringLiteral("O");
    std::optional<int> codigo_ecf = 1;
    bool b_tef = false;
    int sit_001 = situacao::kAtivo;
    QDateTime dat_001_1;
    int usu_001_1 = 0;
};

// One entry of a combo: the stored code and its text.
struct OpcaoCodigo {
    QVariant codigo;
    QString descricao;
};

// The fiscal payment types (1 "Dinheiro" to 10 "Outros"), in the order of their codes.
QList<OpcaoCodigo> tiposPagamentoFiscal();
// "M" Master Card, "V" Visa, "A" American Express, "O" Outro.
const QList<OpcaoCodigo>& bandeirasCartao();

// A new form of the login company: the proposed number, the server's time, the user.
FormaPagamento novaFormaPagamento();
// The required fields in the order of the form, then a store-credit form without account.
Verificacao verificaFormaPagamento(const FormaPagamento& forma);
std::optional<FormaPagamento> carregaFormaPagamento(int idForma, int idEmpresa);
// A new form takes the company's highest number plus one as it is stored; returns the key.
int insereFormaPagamento(const FormaPagamento& forma);
void atualizaFormaPagamento(const FormaPagamento& forma);

}  // namespace qvx::cadastros
