#pragma once
// Deleting a register's record: the row is deleted, or, when other rows refer to it, the
// user may set it inactive instead. One flow for the base register window and every
// register built beside it.

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>

namespace qvx::cadastros {

inline const QString kPerguntaExclusao =
    QStringLiteral("Confirma a exclusão do registro? Esta ação não pode ser desfeita");
inline const QString kPerguntaInativar = QStringLiteral(
    "Erro ao excluir o registro. A exclusão não é possível caso o item já tenha sido usado no sistema. "
    "Gostaria de inativar o item?");
inline const QString kErroExclusaoEmUso = QStringLiteral(
    "Erro ao excluir o registro. A exclusão não é possível caso o item já tenha sido usado no sistema!");

// The key of a row: its columns with their values. Table and column names are checked
// against the schema before they reach the statement.
using ChaveRegistro = QList<QPair<QString, QVariant>>;

// Falhou: the delete failed for another reason, which the caller has already reported.
enum class Exclusao { Excluido, EmUso, Falhou };

// Deletes the row on the main connection. A refusal because other rows refer to it is
// EmUso; any other error reaches the caller.
Exclusao excluiRegistro(const QString& tabela, const ChaveRegistro& chave);
// Sets the row's state column to 3 (inactive).
void inativaRegistro(const QString& tabela, const QString& campoSituacao, const ChaveRegistro& chave);

enum class ResultadoExclusao { Desistiu, Excluido, Inativado, Mantido };

// The questions of a delete: confirm, delete, and when the record is in use offer to
// inactivate it (error icon). Without `inativar` the record in use is only reported.
ResultadoExclusao excluiOuInativa(const std::function<Exclusao()>& excluir,
                                  const std::function<void()>& inativar = {});

}  // namespace qvx::cadastros
