/*
 * Deletes or deactivates a record and holds the conversation with the user around it.
 * excluirRegistro and inativaRegistro build their statements on the same key condition;
 * excluiOuInativa knows no table and works through two callbacks, turning the outcome of the first
 * into an offer to call the second.
 */
#include "shell/forms/exclusao.h"

#include <QStringList>

#include "platform/prompt.h"
#include "shell/db/connection.h"
#include "shell/db/db_error.h"
#include "shell/situacoes.h"

namespace qvx::cadastros {
namespace {

// " where a = :a and b = :b" with its values, every column checked.
QString condicaoChave(const QString& tabela, const ChaveRegistro& chave, db::Params& params)
{
    db::Connection& c = db::mainConnection();
    // Names are joined into the SQL text because they cannot be bound as parameters, so they are
    // checked first; values go through params. The key needs at least one column, since an empty
    // one would leave a bare "where".
    c.requireTable(tabela);
    QStringList partes;
    for (const auto& [coluna, valor] : chave) {
        c.requireColumn(tabela, coluna);
        partes << coluna + QStringLiteral(" = :") + coluna;
        params.set(coluna, valor);
    }
    return QStringLiteral(" where ") + partes.join(QStringLiteral(" and "));
}

}  // namespace

Exclusao excluiRegistro(const QString& tabela, const ChaveRegistro& chave)
{
    db::Params params;
    const QString sql = QStringLiteral("delete from ") + tabela + condicaoChave(tabela, chave, params);
    try {
        // Its own unit of work, so a refusal leaves the caller's transaction usable.
        db::Transaction exclusao(db::mainConnection());
        db::mainConnection().exec(sql, params);
        // The commit stays inside the try, so an error raised only at commit is sorted by the same
        // handler.
        exclusao.commit();
        return Exclusao::Excluido;
    } catch (const db::DbError& e) {
        if (e.isForeignKeyViolation())
            return Exclusao::EmUso;
        throw;
    }
}

void inativaRegistro(const QString& tabela, const QString& campoSituacao, const ChaveRegistro& chave)
{
    db::Params params;
    const QString onde = condicaoChave(tabela, chave, params);
    db::mainConnection().requireColumn(tabela, campoSituacao);
    // Key values are stored under their column names; this prefixed name keeps the new state apart
    // from an old state used in the key.
    params.set(QStringLiteral("qvx_inativo"), situacao::kInativo);
    db::mainConnection().exec(
        QStringLiteral("update ") + tabela + QStringLiteral(" set ") + campoSituacao + QStringLiteral(" = :qvx_inativo") + onde,
        params);
}

ResultadoExclusao excluiOuInativa(const std::function<Exclusao()>& excluir, const std::function<void()>& inativar)
{
    if (!perguntarSimNao(kPerguntaExclusao))
        return ResultadoExclusao::Desistiu;
    const Exclusao exclusao = excluir();
    if (exclusao == Exclusao::Excluido)
        return ResultadoExclusao::Excluido;
    if (exclusao == Exclusao::Falhou)
        return ResultadoExclusao::Mantido;
    if (!inativar) {
        mostrarErro(kErroExclusaoEmUso);
        return ResultadoExclusao::Mantido;
    }
    if (prompt().ask(kPerguntaInativar, kTituloAtencao, PromptButtons::SimNao, PromptAnswer::Sim, PromptIcon::Erro) !=
        PromptAnswer::Sim)
        return ResultadoExclusao::Mantido;
    // An exception from the callback passes through, so Inativado means that it returned normally.
    inativar();
    return ResultadoExclusao::Inativado;
}

}  // namespace qvx::cadastros
