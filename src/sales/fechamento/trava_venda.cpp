#include "sales/fechamento/trava_venda.h"

#include <QRegularExpression>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>
#include <vector>

#include "platform/environment.h"
#include "platform/mutacoes.h"
#include "platform/scope_guard.h"
#include "shell/db/connection.h"

namespace qvx::fechamento {
namespace {

db::Params chave(int venda, int empresa)
{
    return {{QStringLiteral("emp"), empresa}, {QStringLiteral("venda"), venda}};
}

std::atomic<long long> g_prazoSemProgressoMs{TravaVenda::kSemProgresso.count()};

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

// The sales another terminal took from this program (its session ended while it showed no
// progress), keyed as above by the ended session: while one of its locks here lives, every
// statement of that connection is refused.
struct VendaPerdida {
    int vezes = 0;
    QString terminal;  // who took it
    const db::Connection* conexao = nullptr;
};

std::map<ChaveTravaVenda, VendaPerdida>& travasVendaPerdidas()
{
    static std::map<ChaveTravaVenda, VendaPerdida> perdidas;
    return perdidas;
}

std::mutex& travasVendaTomadasMutex()
{
    static std::mutex m;
    return m;
}

// Set while the reopen hook asks the server about the locks: its own statements pass.
thread_local bool t_travaNoGancho = false;

QString nomeDoTerminal(const QString& nomeDaSessao, const QString& endereco)
{
    static const QRegularExpression nome(QStringLiteral("\\((.+)\\)$"));
    const QRegularExpressionMatch m = nome.match(nomeDaSessao);
    return m.hasMatch() ? m.captured(1) : endereco;
}

// A connection that opened again lost its session's locks. A sale another terminal took
// meanwhile from this one (its mark says so) is lost for good: nothing more is written until
// the closing lets it go. The others are taken again on the new session (one that another
// terminal holds now stays lost, and its holder's unlock finds nothing to release).
void registraGanchosTravaVenda()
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
            if (antigas.empty())
                return;
            t_travaNoGancho = true;
            const ScopeExit fim([] { t_travaNoGancho = false; });
            for (const auto& [chaveAntiga, vezes] : antigas) {
                const int empresa = std::get<1>(chaveAntiga);
                const int venda = std::get<2>(chaveAntiga);
                std::optional<QString> tomadaPor;
                try {
                    db::Params p = chave(venda, empresa);
                    p.set(QStringLiteral("pid"), anterior);
                    const db::Result marca = c.exec(
                        QStringLiteral("delete from trava_venda_tomada where pid = :pid and id_empresa = :emp "
                                       "and id_venda = :venda returning terminal"),
                        p);
                    if (marca.rowCount() > 0)
                        tomadaPor = marca.text(0, 0);
                } catch (const std::exception&) {
                    tomadaPor = QString();  // not told whether it was taken: taken, to be safe
                }
                if (tomadaPor) {
                    const std::lock_guard guarda(travasVendaTomadasMutex());
                    travasVendaPerdidas()[chaveAntiga] = VendaPerdida{vezes, *tomadaPor, &c};
                    continue;
                }
                const db::Result r = c.exec(
                    QStringLiteral("select pg_try_advisory_lock(hashtext('fechamento:' || :emp::text), :venda)"),
                    chave(venda, empresa));
                if (!r.value(0, 0).toBool())
                    continue;
                const std::lock_guard guarda(travasVendaTomadasMutex());
                travasVendaTomadas()[{c.serverProcess(), empresa, venda}] = vezes;
            }
        });
        db::Connection::addStatementGuard([](db::Connection& c) {
            if (t_travaNoGancho)
                return;
#ifdef QVX_MUTACOES
            if (mutacao_ativa("venda_tomada_sem_cerca"))
                return;
#endif
            const std::lock_guard guarda(travasVendaTomadasMutex());
            for (const auto& [chaveAntiga, perdida] : travasVendaPerdidas())
                if (perdida.conexao == &c)
                    throw VendaTomada(perdida.terminal);
        });
    });
}

struct DonoDaVenda {
    int processo = 0;  // 0: none holds it (or none this role may see)
    QString terminal;
    bool parado = false;  // no progress for the bound
};

// The session that holds the sale's lock, in one round trip: who, and whether it has shown
// no progress (not running a statement, and none ended) for the bound. A session whose state
// the server hides from this role is never taken as stopped.
DonoDaVenda donoDaVenda(db::Connection& c, int venda, int empresa)
{
    db::Params p = chave(venda, empresa);
    p.set(QStringLiteral("prazo"), qlonglong(g_prazoSemProgressoMs.load()));
    // a lock on two keys: the first in classid, the second in objid, objsubid 2
    const db::Result r = c.execPrepared(
        QStringLiteral("select a.pid, a.application_name, host(a.client_addr), "
                       " coalesce(a.state <> 'active' and clock_timestamp() - a.state_change > "
                       "          :prazo * interval '1 millisecond', false) "
                       "from pg_locks l join pg_stat_activity a on a.pid = l.pid "
                       "where l.locktype = 'advisory' and l.granted and l.objsubid = 2 "
                       " and l.database = (select oid from pg_database where datname = current_database()) "
                       " and l.classid = hashtext('fechamento:' || :emp::text)::oid and l.objid = :venda::oid "
                       " and l.pid <> pg_backend_pid() limit 1"),
        p);
    DonoDaVenda d;
    if (r.rowCount() == 0)
        return d;
    d.processo = r.value(0, 0).toInt();
    d.terminal = nomeDoTerminal(r.text(0, 1), r.text(0, 2));
    d.parado = r.value(0, 3).toBool();
    return d;
}

// Ends the session of a holder that showed no progress for the bound, leaving the mark its
// program reads when it wakes; true once that session is gone. The check is made again with
// the end, so a holder that woke meanwhile keeps the sale.
bool tomaDoTerminalParado(db::Connection& c, const DonoDaVenda& dono, int venda, int empresa)
{
    db::Params p = chave(venda, empresa);
    p.set(QStringLiteral("pid"), dono.processo);
    p.set(QStringLiteral("eu"), environment::computerName());
    p.set(QStringLiteral("prazo"), qlonglong(g_prazoSemProgressoMs.load()));
    try {
        c.exec(QStringLiteral("delete from trava_venda_tomada where momento < now() - interval '1 day'"));
        c.exec(QStringLiteral("insert into trava_venda_tomada (pid, id_empresa, id_venda, terminal) "
                              "values (:pid, :emp, :venda, :eu) on conflict (pid, id_empresa, id_venda) "
                              "do update set terminal = excluded.terminal, momento = now()"),
               p);
        // the server waits up to 2 s for the session to end, so the lock is free on return
        const db::Result fim = c.exec(
            QStringLiteral("select pg_terminate_backend(a.pid, 2000) from pg_stat_activity a "
                           "where a.pid = :pid and a.datname = current_database() and a.state <> 'active' "
                           " and clock_timestamp() - a.state_change > :prazo * interval '1 millisecond'"),
            p);
        if (fim.rowCount() > 0 && fim.value(0, 0).toBool())
            return true;
        c.exec(QStringLiteral("delete from trava_venda_tomada where pid = :pid and id_empresa = :emp "
                              "and id_venda = :venda"),
               p);
        return false;
    } catch (const db::ConexaoPerdida&) {
        throw;
    } catch (const db::DbError&) {
        return false;  // not allowed to end it, or the mark not written: the refusal stands
    }
}

}  // namespace

std::chrono::milliseconds TravaVenda::prazoSemProgresso()
{
    return std::chrono::milliseconds(g_prazoSemProgressoMs.load());
}

void TravaVenda::definePrazoSemProgresso(std::chrono::milliseconds prazo) { g_prazoSemProgressoMs = prazo.count(); }

QString TerminalComAVenda(int id_venda, int id_empresa)
{
    try {
        return donoDaVenda(db::mainConnection(), id_venda, id_empresa).terminal;
    } catch (const std::exception&) {
        return {};  // the refusal stands without the name
    }
}

TravaVenda::TravaVenda(int id_venda, int id_empresa) : venda_(id_venda), empresa_(id_empresa)
{
    registraGanchosTravaVenda();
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
    const auto tenta = [&] {
        const db::Result r = c.execPrepared(
            QStringLiteral("select pg_try_advisory_lock(hashtext('fechamento:' || :emp::text), :venda)"),
            chave(venda_, empresa_));
        if (!r.value(0, 0).toBool())
            return false;
        // the session the lock was granted on (a reset before the try gives another)
        processo_ = c.serverProcess();
        const std::lock_guard guarda(travasVendaTomadasMutex());
        travasVendaTomadas()[{processo_, empresa_, venda_}] = 1;
        return true;
    };
    // Never a wait: the window that asks gets its answer in a round trip or two.
    if (tenta())
        return;
    DonoDaVenda dono = donoDaVenda(c, venda_, empresa_);
    if (dono.processo == 0) {
        if (tenta())  // let go between the try and the question
            return;
        dono = donoDaVenda(c, venda_, empresa_);
    } else if (dono.parado && tomaDoTerminalParado(c, dono, venda_, empresa_)) {
        if (tenta())
            return;
        dono = donoDaVenda(c, venda_, empresa_);  // a third terminal was quicker
    }
#ifdef QVX_MUTACOES
    if (mutacao_ativa("venda_em_finalizacao_sem_nome"))
        throw VendaEmFinalizacao();
#endif
    throw VendaEmFinalizacao(dono.terminal);
}

TravaVenda::~TravaVenda()
{
    {
        const std::lock_guard guarda(travasVendaTomadasMutex());
        // a sale taken from this program: with its last lock here the statements go again
        auto& perdidas = travasVendaPerdidas();
        if (const auto p = perdidas.find({processo_, empresa_, venda_}); p != perdidas.end()) {
            if (--p->second.vezes <= 0)
                perdidas.erase(p);
            return;
        }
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
