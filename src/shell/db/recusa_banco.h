#pragma once
// A database refusal of a write, told in Portuguese: which field the server would not take
// and why. The server names a constraint or a column for some refusals (a check, a missing
// value); for a number or a text too large for its column it names neither, so the field is
// found by comparing the values written with their columns' sizes. A row another terminal
// removed (a foreign key) is named by the field that points at it, else by what it is.

#include <QList>
#include <QString>
#include <QVariant>
#include <exception>

#include "shell/db/connection.h"
#include "shell/db/db_error.h"

namespace qvx::db {

struct CampoGravado {
    QString coluna;  // the column written
    QString rotulo;  // the field as the screen names it
    QVariant valor;  // what was written
};

// The text to show for the refusal `erro` of a write into `tabela`: its first line names the
// field ("O valor do campo \"Valor\" excede o tamanho permitido."), the next ones are
// "Detalhes do erro:" and the server's text. A foreign key's refusal is told whole in
// Portuguese, without the server's text: the row of the field that is missing, or the
// tables that still use the row a delete would remove. Run after the failed transaction has ended.
QString MensagemRecusaBanco(Connection& conexao, const DbError& erro, const QString& tabela,
                            const QList<CampoGravado>& campos);

// The same refusal as a DbError of its own whose text is that message; the SQLSTATE stays.
[[noreturn]] void RelancaRecusaBanco(Connection& conexao, const DbError& erro, const QString& tabela,
                                     const QList<CampoGravado>& campos);

// The message of a write that failed, on the main connection: `inicio` (what was not done,
// "Não foi possível efetuar o pagamento. Nada foi gravado.") and on the next lines a database
// refusal as above, a lost connection's own text, or any other failure's text.
QString MensagemFalhaGravacao(const QString& inicio, const std::exception& e, const QString& tabela = {},
                              const QList<CampoGravado>& campos = {});

}  // namespace qvx::db
