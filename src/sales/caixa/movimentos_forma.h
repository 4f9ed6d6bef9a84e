#pragma once
// The closing's counted-amount list: the money of a session per payment form, the row of
// the opening amount, and the five counted amounts the rows add up to.

#include <QString>
#include <QVector>

#include "sales/caixa/sessao_caixa.h"
#include "shell/db/connection.h"

namespace qvx::caixa {

struct MovimentoForma {
    QString desc_forma;      // empty for the lines without a form (the opening line)
    int sfi_codigo = 0;      // the form's fiscal payment type; 0 without one
    double total_forma = 0;  // what the cashier counts; starts at the sum times the flag
    double total_forma_db = 0;
    double valor_inicial = 0;
    int id_caixa = 0;
    int id_empresa = 0;
    bool sem_forma = false;  // the group of the lines without a payment form
};

inline const QString kValorInicial = QStringLiteral("VALOR INICIAL");

// qrMovimentosForma: every line of the session, money in less money out, per form name, so
// that the rows of a group add up to the drawer's bookkeeping (the cash rows and the opening
// to fn_dinheiro_caixa) whichever session a sale was cancelled in. Each line counts once. With `flag_mostrar_pagamentos` 0 every total_forma is 0 (a blind closing).
QVector<MovimentoForma> CarregaMovimentosForma(db::Connection& c, int flag_mostrar_pagamentos, int id_caixa,
                                               int id_empresa);

// The opening amount of the list (0 when empty).
double ValorInicialDaLista(const QVector<MovimentoForma>& lista);

// The row of the lines without a form gives way to "VALOR INICIAL" with the opening amount;
// the payment forms' rows stay.
void PoeValorInicial(QVector<MovimentoForma>& lista);

// Fiscal type 1 cash, 2 cheque, 3 and 4 card, 5 store credit, 6 to 10 others; any other
// type counts nowhere.
ValoresInformados SomaPorGrupo(const QVector<MovimentoForma>& lista);

}  // namespace qvx::caixa
