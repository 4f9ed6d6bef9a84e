#include "backoffice/relatorios/consulta_relatorio.h"

#include <QLabel>
#include <atomic>

#include "backoffice/relatorios/geracao_relatorio.h"
#include "shell/db/db_error.h"

namespace qvx::backoffice {
namespace {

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

db::Result ConsultaRelatorio(db::Connection& conexao, const QString& sql, const db::Params& params)
{
    db::Transaction transacao(conexao);
    conexao.exec(QStringLiteral("select set_config('jit', 'off', true), set_config('work_mem', :memoria, true)"),
                 {{QStringLiteral("memoria"), QString::fromLatin1(kMemoriaRelatorio)}});
    if (observadorPlano())
        observadorPlano()(
            conexao.exec(QStringLiteral("explain (analyze, buffers, format json) ") + sql, params).text(0, 0));
    db::Result r = conexao.exec(sql, params);
    transacao.commit();
    return r;
}

std::optional<db::Result> ConsultaRelatorioAoLado(const QString& sql, const db::Params& params, QWidget* owner)
{
    const db::ConnectionSettings ajustes = db::mainConnection().settings();
    TfrmProgressoRelatorio dialogo(owner);
    dialogo.lbProgresso->setText(QStringLiteral("Lendo os dados do relatório…"));
    std::atomic<int> processo{0};
    std::atomic<bool> cancelado{false};
    std::optional<db::Result> resultado;

    const auto le = [&] {
        db::Connection conexao;
        conexao.open(ajustes);
        processo = conexao.exec(QStringLiteral("select pg_backend_pid()")).value(0, 0).toInt();
        if (!cancelado.load())
            resultado = ConsultaRelatorio(conexao, sql, params);
    };
    // the server stops the statement (asked again until the worker is done, in case it had not
    // started yet); the worker's transaction is rolled back and its connection closed
    const auto interrompe = [&] {
        const int pid = processo.load();
        if (pid == 0)
            return;
        try {
            db::mainConnection().exec(QStringLiteral("select pg_cancel_backend(:pid)"), {{QStringLiteral("pid"), pid}});
        } catch (const db::DbError&) {
            // the worker still ends with its statement; nothing is kept of it
        }
    };
    if (!ExecutaAoLadoDaJanela(dialogo, cancelado, le, interrompe))
        return std::nullopt;
    return resultado;
}

}  // namespace qvx::backoffice
