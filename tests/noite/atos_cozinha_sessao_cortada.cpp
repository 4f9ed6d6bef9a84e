// Act family: a pass of a terminal's kitchen print station whose server session is cut while it
// waits for the printer to confirm (an administrator, a network cut at that very moment): at the
// printer's first status request the station's session is ended, and the printer answers once
// the server no longer lists it. Expects every ordered kitchen line printed once (marked as its
// bytes went out, so no later pass of any station prints it again), queued or named.

#include "noite/noite_interna.h"

#include <atomic>

namespace qvx::noite {

namespace {

const QString kCortadaNaEspera = QStringLiteral("sessão da estação cortada na espera da impressora da cozinha");

}  // namespace

QString Noite::passeComSessaoCortada(Terminal& t)
{
    if (servidorParado_)
        return QStringLiteral("servidor parado");
    const int naFila = static_cast<int>(test::numero(QStringLiteral(
        "select count(*) from vendaitem where emp_001 = 1 and ite_011 = 'S' and ite_008 = 'N' and sit_001 = 4")));
    perfilCozinha(true);
    const size_t antes = impressoraCozinha_->comBytes().size();
    const int sessao = t.conexao.serverProcess();
    std::atomic<int> pedidos{0};  // status requests of the pass
    std::atomic<bool> cortada{false};
    // on the printer's thread, before it answers: the night's other program ends the station's
    // session and waits until the server no longer lists it (the main thread waits for the
    // printer meanwhile, so the night's connections are this thread's for the while)
    impressoraCozinha_->aoPedirStatus([&] {
        if (pedidos.fetch_add(1) > 0)
            return;
        adversario_.exec(QStringLiteral("select pg_terminate_backend(:pid)"), {{QStringLiteral("pid"), sessao}});
        for (int i = 0; i < kFimDaSessaoMs / 5; ++i) {
            if (adversario_.exec(QStringLiteral("select count(*) from pg_stat_activity where pid = :p"),
                                 {{QStringLiteral("p"), sessao}})
                    .value(0, 0)
                    .toInt() == 0) {
                cortada = true;
                break;
            }
            QThread::msleep(5);
        }
    });
    struct Volta {
        test::ImpressoraStatus& impressora;
        ~Volta() { impressora.aoPedirStatus({}); }
    } volta{*impressoraCozinha_};
    restaurante::ConfigFilaCozinha config;
    config.locais[kSetorCozinha] = {QStringLiteral("COZINHA"), {}, true, 48};
    (*prompt_)->clear();
    const auto erro = noTerminal(t, [&] {
        return tenta(QStringLiteral("A impressão dos pedidos foi interrompida; os pedidos continuam na fila."),
                     [&] { t.fila->ImprimePedidoProducao(config); });
    });
    impressoraCozinha_->aoPedirStatus({});
    if (erro) {
        anota(*erro);
        // the statement after the cut may meet the session gone before it opens again
        recusou(*erro, pedidos.load() > 0 ? kCortadaNaEspera : QString());
    }
    if (pedidos.load() > 0 && !cortada)
        quebra(QStringLiteral("item da cozinha impresso uma vez ou nomeado"),
               QStringLiteral("a sessão %1 do %2 não terminou no servidor").arg(sessao).arg(t.nome));
    if (!quebrado())
        confereCozinha(&t, Cozinha::Responde, antes);
    return QStringLiteral("passe da cozinha no %1 com %2 item(ns) na fila, %3 pedido(s) de situação%4")
        .arg(t.nome)
        .arg(naFila)
        .arg(pedidos.load())
        .arg(cortada ? QStringLiteral(", sessão cortada na espera") : QString());
}

}  // namespace qvx::noite
