/*
 * The database itself decides whether a record can go: the delete is tried, and only a foreign key
 * violation leads to the second question. Both questions offer Sim as the default answer. The
 * delete and the inactivation share one where clause, so they reach the same record of the login
 * company.
 */
#include "registers/exclusao_registro.h"

#include "platform/prompt.h"
#include "shell/db/connection.h"
#include "shell/db/db_error.h"
#include "shell/rec_proj.h"
#include "shell/situacoes.h"

namespace qvx {

ResultadoExclusao ExcluiOuInativa(const ChaveRegistro& r)
{
    db::Connection& conexao = db::mainConnection();
    // These names are spliced into the SQL text below, where they cannot be bound, so they are
    // checked before the user is asked anything.
    conexao.requireColumn(r.tabela, r.campoChave);
    conexao.requireColumn(r.tabela, r.campoEmpresa);
    conexao.requireColumn(r.tabela, r.campoStatus);

    if (prompt().ask(kConfirmaExclusao, kTituloAtencao, PromptButtons::SimNao, PromptAnswer::Sim,
                     PromptIcon::Pergunta) != PromptAnswer::Sim)
        return ResultadoExclusao::Desistiu;

    const QString onde = QStringLiteral(" where %1 = :chave and %2 = :empresa").arg(r.campoChave, r.campoEmpresa);
    const db::Params chave{{QStringLiteral("chave"), r.chave}, {QStringLiteral("empresa"), RecProj.iEmp}};
    try {
        // Its own unit of work, so a refusal leaves the caller's transaction usable.
        db::Transaction exclusao(conexao);
        conexao.exec(QStringLiteral("delete from %1").arg(r.tabela) + onde, chave);
        exclusao.commit();
        return ResultadoExclusao::Excluido;
    } catch (const db::DbError& e) {
        // Only a record still in use leads on to the offer; other errors are rethrown as they
        // came.
        if (!e.isForeignKeyViolation())
            throw;
    }
    if (prompt().ask(kOfereceInativacao, kTituloAtencao, PromptButtons::SimNao, PromptAnswer::Sim,
                     PromptIcon::Erro) != PromptAnswer::Sim)
        return ResultadoExclusao::Mantido;
    // By now the delete's transaction has gone out of scope, so the update does not run inside the
    // failed one.
    db::Params inativa = chave;
    inativa.set(QStringLiteral("inativo"), situacao::kInativo);
    conexao.exec(QStringLiteral("update %1 set %2 = :inativo").arg(r.tabela, r.campoStatus) + onde, inativa);
    return ResultadoExclusao::Inativado;
}

}  // namespace qvx
