#pragma once
// A database refusal of a back-office write, told in Portuguese: which field the server would
// not take and why, with the server's own text as the detail. The server names a constraint
// or a column for some refusals (a check, a missing value); for a number or a text too large
// for its column it names neither, so the field is found by comparing the values written with
// their columns' sizes.

#include <QList>
#include <QString>
#include <QVariant>

#include "shell/db/connection.h"
#include "shell/db/db_error.h"

namespace qvx {
class TfrmModeloCadastroSimples;
}

namespace qvx::backoffice {

struct CampoGravado {
    QString coluna;  // the column written
    QString rotulo;  // the field as the screen names it
    QVariant valor;  // what was written
};

// The text to show for the refusal `erro` of a write into `tabela`: its first line names the
// field ("O valor do campo \"Valor\" excede o tamanho permitido."), the next ones are
// "Detalhes do erro:" and the server's text. Run after the failed transaction has ended.
QString MensagemRecusaBanco(db::Connection& conexao, const db::DbError& erro, const QString& tabela,
                            const QList<CampoGravado>& campos);

// The same refusal as a DbError of its own whose text is that message; the SQLSTATE stays.
[[noreturn]] void RelancaRecusaBanco(db::Connection& conexao, const db::DbError& erro, const QString& tabela,
                                     const QList<CampoGravado>& campos);

// The refusal of a register window's save, its fields named as the window shows them.
QString MensagemRecusaCadastro(const TfrmModeloCadastroSimples& tela, const db::DbError& erro);

}  // namespace qvx::backoffice
