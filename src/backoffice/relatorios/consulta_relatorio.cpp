#include "backoffice/relatorios/consulta_relatorio.h"

#include <atomic>
#include <memory>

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

std::vector<db::Result> ConsultaRelatorio(db::Connection& conexao, const std::vector<ConsultaSql>& consultas)
{
    db::Transaction transacao(conexao);
    conexao.exec(QStringLiteral("select set_config('jit', 'off', true), set_config('work_mem', :memoria, true)"),
                 {{QStringLiteral("memoria"), QString::fromLatin1(kMemoriaRelatorio)}});
    std::vector<db::Result> resultados;
    for (const ConsultaSql& c : consultas) {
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
    return std::move(ConsultaRelatorio(conexao, std::vector<ConsultaSql>{consulta}).front());
}

namespace {

// A read beside the window: what the worker and the cancel share, as the worker may outlive a
// cancel.
struct Leitura {
    db::ConnectionSettings ajustes;
    std::vector<ConsultaSql> consultas;
    std::atomic<int> processo{0};
    std::atomic<bool> cancelada{false};
    std::vector<db::Result> resultados;
};

const QString kEtapaLeitura = QStringLiteral("Lendo os dados do relatório…");

std::shared_ptr<Leitura> NovaLeitura(const std::vector<ConsultaSql>& consultas)
{
    auto leitura = std::make_shared<Leitura>();
    leitura->ajustes = db::mainConnection().settings();
    leitura->consultas = consultas;
    return leitura;
}

TrabalhoComPaginas TrabalhoDaLeitura(std::shared_ptr<Leitura> leitura)
{
    return [leitura = std::move(leitura)](const AvisosDoTrabalho&) {
        avisaEtapaRelatorio(EtapaRelatorio::Leitura);
        db::Connection conexao;
        conexao.open(leitura->ajustes);
        leitura->processo = conexao.exec(QStringLiteral("select pg_backend_pid()")).value(0, 0).toInt();
        if (!leitura->cancelada.load())
            leitura->resultados = ConsultaRelatorio(conexao, leitura->consultas);
    };
}

// The server stops the statement; the worker's transaction is rolled back and its connection
// closed as it ends on its own.
std::function<void()> InterrupcaoDaLeitura(std::shared_ptr<Leitura> leitura)
{
    return [leitura = std::move(leitura)] {
        leitura->cancelada = true;
        const int pid = leitura->processo.load();
        if (pid == 0)
            return;
        try {
            db::mainConnection().exec(QStringLiteral("select pg_cancel_backend(:pid)"), {{QStringLiteral("pid"), pid}});
        } catch (const db::DbError&) {
            // the worker still ends with its statement; nothing is kept of it
        }
    };
}

}  // namespace

void ConsultaRelatorioAoLado(const std::vector<ConsultaSql>& consultas, QWidget* owner, AoLerRelatorio aoLer)
{
    std::shared_ptr<Leitura> leitura = NovaLeitura(consultas);
    IniciaComProgresso(owner, kEtapaLeitura, TrabalhoDaLeitura(leitura), InterrupcaoDaLeitura(leitura),
                       ContinuacaoProtegida([leitura, aoLer = std::move(aoLer)](bool concluido) {
                           std::optional<std::vector<db::Result>> lidos;
                           if (concluido)
                               lidos = std::move(leitura->resultados);
                           aoLer(std::move(lidos));
                       }));
}

void ConsultaRelatorioAoLado(const ConsultaSql& consulta, QWidget* owner,
                             std::function<void(std::optional<db::Result> lidas)> aoLer)
{
    ConsultaRelatorioAoLado(std::vector<ConsultaSql>{consulta}, owner,
                            [aoLer = std::move(aoLer)](std::optional<std::vector<db::Result>> lidos) {
                                std::optional<db::Result> lidas;
                                if (lidos)
                                    lidas = std::move(lidos->front());
                                aoLer(std::move(lidas));
                            });
}

}  // namespace qvx::backoffice
