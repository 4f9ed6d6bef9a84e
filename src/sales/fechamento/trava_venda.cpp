#include "sales/fechamento/trava_venda.h"

#include <QRegularExpression>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

#include "shell/db/connection.h"

namespace qvx::fechamento {
namespace {

db::Params chave(int venda, int empresa)
{
    return {{QStringLiteral("emp"), empresa}, {QStringLiteral("venda"), venda}};
}

// How many times this program holds each sale's lock on a server session: a closing that
// takes it again inside (the screen, then its postings) asks the server only for the first
// and lets it go with the last. Keyed by the server process, so a reset connection, or a
// forked child on a connection of its own, asks the server again.
using ChaveTravaVenda = std::tuple<int, int, int>;  // server process, company, sale

std::map<ChaveTravaVenda, int>& travasVendaTomadas()
{
    static std::map<ChaveTravaVenda, int> tomadas;
    return tomadas;
}

std::mutex& travasVendaTomadasMutex()
{
    static std::mutex m;
    return m;
}

// A connection that opened again lost its session's locks: the sales it held are taken
// again on the new session (one that another terminal took meanwhile stays lost, and its
// holder's unlock finds nothing to release).
void retomaTravasAoReabrir()
{
    static std::once_flag registrado;
    std::call_once(registrado, [] {
        db::Connection::addReopenHook([](db::Connection& c, int anterior) {
            std::vector<std::pair<ChaveTravaVenda, int>> antigas;
            {
                const std::lock_guard guarda(travasVendaTomadasMutex());
                auto& tomadas = travasVendaTomadas();
                for (auto j = tomadas.begin(); j != tomadas.end();) {
                    if (std::get<0>(j->first) == anterior && anterior != 0) {
                        antigas.emplace_back(j->first, j->second);
                        j = tomadas.erase(j);
                    } else {
                        ++j;
                    }
                }
            }
            for (const auto& [chaveAntiga, vezes] : antigas) {
                const int empresa = std::get<1>(chaveAntiga);
                const int venda = std::get<2>(chaveAntiga);
                const db::Result r = c.exec(
                    QStringLiteral("select pg_try_advisory_lock(hashtext('fechamento:' || :emp::text), :venda)"),
                    chave(venda, empresa));
                if (!r.value(0, 0).toBool())
                    continue;
                const std::lock_guard guarda(travasVendaTomadasMutex());
                travasVendaTomadas()[{c.serverProcess(), empresa, venda}] = vezes;
            }
        });
    });
}

}  // namespace

QString TerminalComAVenda(int id_venda, int id_empresa)
{
    try {
        // a lock on two keys: the first in classid, the second in objid, objsubid 2
        const db::Result r = db::mainConnection().exec(
            QStringLiteral("select a.application_name, host(a.client_addr) from pg_locks l "
                           " join pg_stat_activity a on a.pid = l.pid "
                           "where l.locktype = 'advisory' and l.granted and l.objsubid = 2 "
                           " and l.classid = hashtext('fechamento:' || :emp::text)::oid and l.objid = :venda::oid "
                           " and l.pid <> pg_backend_pid() limit 1"),
            chave(id_venda, id_empresa));
        if (r.rowCount() == 0)
            return {};
        static const QRegularExpression nome(QStringLiteral("\\((.+)\\)$"));
        const QRegularExpressionMatch m = nome.match(r.text(0, 0));
        if (m.hasMatch())
            return m.captured(1);
        return r.text(0, 1);
    } catch (const std::exception&) {
        return {};  // the refusal stands without the name
    }
}

TravaVenda::TravaVenda(int id_venda, int id_empresa, std::chrono::milliseconds espera)
    : venda_(id_venda), empresa_(id_empresa)
{
    retomaTravasAoReabrir();
    db::Connection& c = db::mainConnection();
    processo_ = c.serverProcess();
    {
        const std::lock_guard guarda(travasVendaTomadasMutex());
        const auto j = travasVendaTomadas().find({processo_, empresa_, venda_});
        if (j != travasVendaTomadas().end() && processo_ != 0) {
            ++j->second;
            return;
        }
    }
    // A try in a loop rather than a blocking wait: the wait ends with a message, and the
    // connection stays usable while it lasts.
    const auto limite = std::chrono::steady_clock::now() + espera;
    for (;;) {
        const db::Result r = c.execPrepared(
            QStringLiteral("select pg_try_advisory_lock(hashtext('fechamento:' || :emp::text), :venda)"),
            chave(venda_, empresa_));
        if (r.value(0, 0).toBool()) {
            // the session the lock was granted on (a reset before the first try gives another)
            processo_ = c.serverProcess();
            const std::lock_guard guarda(travasVendaTomadasMutex());
            travasVendaTomadas()[{processo_, empresa_, venda_}] = 1;
            return;
        }
        if (std::chrono::steady_clock::now() >= limite)
            throw VendaEmFinalizacao(TerminalComAVenda(venda_, empresa_));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

TravaVenda::~TravaVenda()
{
    {
        const std::lock_guard guarda(travasVendaTomadasMutex());
        auto& tomadas = travasVendaTomadas();
        auto j = tomadas.find({processo_, empresa_, venda_});
        if (j == tomadas.end()) {
            // taken again on the session of a connection that opened again
            try {
                processo_ = db::mainConnection().serverProcess();
            } catch (const std::exception&) {
                return;
            }
            j = tomadas.find({processo_, empresa_, venda_});
        }
        if (j == tomadas.end())
            return;
        if (--j->second > 0)
            return;
        tomadas.erase(j);
    }
    try {
        db::Connection& c = db::mainConnection();
        // a session that broke has released the lock with it; the new one never held it
        if (c.serverProcess() == processo_)
            c.execPrepared(QStringLiteral("select pg_advisory_unlock(hashtext('fechamento:' || :emp::text), :venda)"),
                           chave(venda_, empresa_));
    } catch (const std::exception&) {
        // a connection that broke has released the lock with it
    }
}

}  // namespace qvx::fechamento
