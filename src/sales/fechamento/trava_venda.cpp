#include "sales/fechamento/trava_venda.h"

#include <thread>

#include "shell/db/connection.h"

namespace qvx::fechamento {
namespace {

db::Params chave(int venda, int empresa)
{
    return {{QStringLiteral("emp"), empresa}, {QStringLiteral("venda"), venda}};
}

}  // namespace

TravaVenda::TravaVenda(int id_venda, int id_empresa, std::chrono::milliseconds espera)
    : venda_(id_venda), empresa_(id_empresa)
{
    // A try in a loop rather than a blocking wait: the wait ends with a message, and the
    // connection stays usable while it lasts.
    const auto limite = std::chrono::steady_clock::now() + espera;
    for (;;) {
        const db::Result r = db::mainConnection().exec(
            QStringLiteral("select pg_try_advisory_lock(hashtext('fechamento:' || :emp::text), :venda)"),
            chave(venda_, empresa_));
        if (r.value(0, 0).toBool())
            return;
        if (std::chrono::steady_clock::now() >= limite)
            throw VendaEmFinalizacao();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

TravaVenda::~TravaVenda()
{
    try {
        db::mainConnection().exec(QStringLiteral("select pg_advisory_unlock(hashtext('fechamento:' || :emp::text), :venda)"),
                                  chave(venda_, empresa_));
    } catch (const std::exception&) {
        // a connection that broke has released the lock with it
    }
}

}  // namespace qvx::fechamento
