#pragma once
// "Excluir" of every register: a confirmed delete of the record, and when the database
// refuses it because other rows still use the record, the offer to inactivate it instead.

#include <QString>
#include <QVariant>

namespace qvx {

struct ChaveRegistro {
    QString tabela;
    QString campoChave;
    QVariant chave;
    QString campoEmpresa;   // emp_001 or id_empresa; the login company
    QString campoStatus;    // set to 3 when the user accepts the inactivation
};

enum class ResultadoExclusao {
    Desistiu,    // the user did not confirm the delete
    Excluido,
    Inativado,
    Mantido      // the delete was refused and the user did not want it inactivated
};

inline const QString kConfirmaExclusao =
    QStringLiteral("Confirma a exclusão do registro? Esta ação não pode ser desfeita");
inline const QString kOfereceInativacao = QStringLiteral(
    "Erro ao excluir o registro. A exclusão não é possível caso o item já tenha sido usado no sistema. "
    "Gostaria de inativar o item?");

// Asks, deletes by key and company, and on a refusal (a foreign key, SQLSTATE 23503)
// offers the inactivation. Table and column names are checked against the schema; any
// other database error reaches the caller.
ResultadoExclusao ExcluiOuInativa(const ChaveRegistro& registro);

}  // namespace qvx
