#pragma once
// The customer's current account: its movements and the running balance
// clientes.saldo_atual (credits add, debits subtract; a store-credit sale makes it negative).

#include <QDateTime>
#include <QString>

#include "shell/db/connection.h"

namespace qvx {

struct MovimentoContaCliente {
    int id_empresa = 0;
    int id_cliente = 0;
    int id_usuario = 0;
    double valor = 0.0;               // positive; the direction is in tipo_movimento
    QString tipo_movimento;           // "E" credit to the customer, "S" debit
    QString observacao;
    QDateTime data;                   // invalid: now, by the server's clock
    int id_venda = 0;                 // 0: none
    bool gera_contas_receber = false; // with a credit of a sale: cancel its unpaid receivables
    int conta_formapag = 0;           // carried with the flag; not stored
    bool lancamento_manual = false;   // typed in the customer form
};

// Inserts the movement and moves the balance; with gera_contas_receber the sale's
// receivables that are neither paid (7) nor cancelled already are cancelled (2) by
// id_usuario at the server's time.
// All or nothing. Returns the movement's id_movimento.
int InserirMovimentoContaCliente(const MovimentoContaCliente& movimento);

// What the valid receipts of an instalment of `valor` settle of the customer's debt: what
// was paid less the interest and surcharge charged on it, plus its discount, in cents and
// never below 0 nor above the instalment. A receipt credits the account with what it adds
// to this, and undoing the receipts debits it back, so the balance follows the debt and
// not the money.
double QuitadoParcelaReceber(double valor, double pago, double juros, double acrescimo, double desconto);

// Whether a store-credit sale of `valor` is allowed: with the customer's limit switch on,
// the balance after the sale may go down to minus the limit, inclusive; without it, always.
// False, and saldo and limite untouched, when the customer does not exist.
bool VerificaSaldoFiado(double& saldo, double& limite, int id_cliente, int id_empresa, double valor);

// As VerificaSaldoFiado, on `c` with the customer's row locked for update until the caller's
// transaction ends (a recording of store credit checks it so, two tills queueing on it), and
// the customer's name for the refusal.
bool VerificaSaldoFiadoTravado(db::Connection& c, double& saldo, double& limite, QString& nome, int id_cliente,
                               int id_empresa, double valor);

// A debit of the customer's account (a manual one) as its dialog checked it against the
// limit, checked again with the customer's row locked for update in the movement's own
// transaction: two tills debiting one customer queue there, the second sees the first's debit.
// False, nothing written, when the limit no longer allows it; saldo and limite as they stood.
bool InserirDebitoContaClienteConferido(const MovimentoContaCliente& debito, double& saldo, double& limite);

// The observation of the credit that gives a sale's store-credit debit back when its closing
// is undone: a cancellation of the sale closed again afterwards gives back only the debits
// no such credit answered.
QString ObservacaoEstornoFechamento(int id_venda);

// "O cliente <nome> não possui saldo suficente!" with the balance and the limit: the refusal
// of VerificaSaldoFiado, in the closing screens and in the closing's recording alike.
QString MensagemSaldoFiadoInsuficiente(const QString& nome, double saldo, double limite);

}  // namespace qvx
