#pragma once
// "Excluir" of a register keyed by (key, login company): a confirmed delete of the record,
// and when the database refuses it because other rows still use the record, the offer to
// inactivate it instead. The questions and the delete live in shell/forms/exclusao.h.

#include <QString>
#include <QVariant>

#include "shell/forms/exclusao.h"

namespace qvx::cadastros {

struct RegistroDaEmpresa {
    QString tabela;
    QString campoChave;
    QVariant chave;
    QString campoEmpresa;   // emp_001 or id_empresa; the login company
    QString campoStatus;    // set to 3 when the user accepts the inactivation
};

inline const QString& kConfirmaExclusao = kPerguntaExclusao;
inline const QString& kOfereceInativacao = kPerguntaInativar;

// Table and column names are checked against the schema; any database error other than
// the refusal of a row in use reaches the caller.
ResultadoExclusao ExcluiOuInativa(const RegistroDaEmpresa& registro);

}  // namespace qvx::cadastros
