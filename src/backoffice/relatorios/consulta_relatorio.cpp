/*
 * Runs report statements inside one transaction with its own planner and memory settings, either
 * on the caller's connection or on a separate one beside the window. The variants for a single
 * statement wrap it in a list and unwrap the one result, so the settings and the plan observer are
 * handled in one place.
 */
#include "backoffice/relatorios/consulta_relatorio.h"

#include <atomic>
#include <memory>

#include "backoffice/relatorios/geracao_relatorio.h"
#include "shell/db/db_error.h"

namespace qvx::backoffice {
namespace {

// One observer serves the whole process. It is read without a lock on the thread that runs the
// statements, so change it only while no report is running.
std::function<void(const QString&)>& observadorPlano()
{
    static std::function<void(const QString&)> observador;
    return observador;
}

}  // namespace

void setObservadorPlanoRelatorio(std::function<void(const QString& plano)> observador)
{
    observadorPlano() = std::move(observador);
}

std::vector<db::Result> ConsultaRelatorio(db::Connection& conexao, const std::vector<ConsultaSql>& consultas)
{
    db::Transaction transacao(conexao);
    // The last argument of set_config makes each setting local to the current transaction, so this
    // must run after the transaction is opened and before the statements.
    conexao.exec(QStringLiteral("select set_config('jit', 'off', true), set_config('work_mem', :memoria, true)"),
                 {{QStringLiteral("memoria"), QString::fromLatin1(kMemoriaRelatorio)}});
    std::vector<db::Result> resultados;
    for (const ConsultaSql& c : consultas) {
        // EXPLAIN ANALYZE really executes the statement, so each one runs twice while an observer
        // is set. The rows returned come from the second, plain run.
        if (observadorPlano())
            observadorPlano()(
                conexao.exec(QStringLiteral("explain (analyze, buffers, format json) ") + c.sql, c.params).text(0, 0));
        resultados.push_back(conexao.exec(c.sql, c.params));
    }
    transacao.commit();
    return resultados;
}

db::Result ConsultaRelatorio(db::Connection& conexao, const ConsultaSql& consulta)
{
    // One statement gives exactly one result, so front() is valid; the move avoids copying its
    // rows.
    return std::move(ConsultaRelatorio(conexao, std::vector<ConsultaSql>{consulta}).front());
}

bool ConsultaRelatorioAoLado(const std::vector<ConsultaSql>& consultas, QWidget& owner, AoLerRelatorio aoLer)
{
    // Shared by the two callbacks: the work fills it and the continuation empties it. The
    // statements are captured by copy because the caller's list may be gone when the work runs.
    auto resultados = std::make_shared<std::vector<db::Result>>();
    return ExecutaNaConexaoAoLado(
        owner, QStringLiteral("Lendo os dados do relatório…"),
        [consultas, resultados](db::Connection& conexao, const AvisosDoTrabalho&) {
            avisaEtapaRelatorio(EtapaRelatorio::Leitura);
            *resultados = ConsultaRelatorio(conexao, consultas);
        },
        ContinuacaoProtegida([resultados, aoLer = std::move(aoLer)](bool concluido) {
            // Stays empty unless the work completed, so aoLer can tell a cancelled or failed read
            // from a report without rows.
            std::optional<std::vector<db::Result>> lidos;
            if (concluido)
                lidos = std::move(*resultados);
            aoLer(std::move(lidos));
        }));
}

bool ConsultaRelatorioAoLado(const ConsultaSql& consulta, QWidget& owner,
                             std::function<void(std::optional<db::Result> lidas)> aoLer)
{
    return ConsultaRelatorioAoLado(std::vector<ConsultaSql>{consulta}, owner,
                            [aoLer = std::move(aoLer)](std::optional<std::vector<db::Result>> lidos) {
                                std::optional<db::Result> lidas;
                                // The absence of a result is passed on as it is; otherwise the
                                // list holds the single result.
                                if (lidos)
                                    lidas = std::move(lidos->front());
                                aoLer(std::move(lidas));
                            });
}

}  // namespace qvx::backoffice
