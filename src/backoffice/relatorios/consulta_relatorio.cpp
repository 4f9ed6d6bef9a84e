#include "backoffice/relatorios/consulta_relatorio.h"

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

}  // namespace qvx::backoffice
