#pragma once
// Bank-account movements with the running balance contacorrente.saldo.

#include <QDateTime>
#include <QString>

namespace qvx {

struct MovimentoContaCorrente {
    int id_empresa = 0;
    int id_contacorrente = 0;
    int id_usuario = 0;
    double valor = 0.0;      // positive; the direction is in tipo_movimento
    QString tipo_movimento;  // "E" in, any other out
    QString observacao;
    QDateTime data;          // invalid: now, by the server's clock
    int id_cpagar = 0;       // 0: none
    int id_creceber = 0;     // 0: none
};

// Inserts the movement and moves the account balance, both or neither. Returns the
// movement's key, so that a caller ties it to what it paid without reading it back.
int InserirMovimentoContaCorrente(const MovimentoContaCorrente& movimento);

}  // namespace qvx
