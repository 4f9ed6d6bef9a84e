// The faults struck before an act (the server restarted or stopped, no free session, a row held
// by another program, the session cut), each ended in a known state before the next act.

#include "noite/noite_interna.h"

namespace qvx::noite {

QString Noite::sorteiaFalha(Terminal& t)
{
    // the server restarted before the act, or stopped through it (rarely: a restart takes a
    // second)
    if (p_.falhas && dado_.chance(6)) {
        const bool durante = dado_.chance(500);
        if (!p_.paraServidor)
            return {};
        p_.paraServidor();
        if (durante) {
            servidorParado_ = true;
            return QStringLiteral("servidor parado durante o ato");
        }
        p_.iniciaServidor();
        reabreConexoesDaNoite();
        return QStringLiteral("servidor reiniciado antes do ato");
    }
    if (!p_.falhas || !dado_.chance(QVX_NOITE_CHANCE_FALHA))
        return {};
    // one of the description's faults, by weight (a swarm night's own weights: enxame.cpp)
    int sorteio = dado_.abaixo(pesoFalhas_);
    for (const TipoFalha& f : falhas_) {
        if (sorteio < f.peso)
            return (this->*(f.rotina))(t);
        sorteio -= f.peso;
    }
    return {};
}

namespace {

// The terminal's own socket has seen the server end its side (give-up: two seconds): the act's
// first statement then finds the connection closed on every run of the seed, never sent on a
// socket whose end is still on its way. A terminal behind the tests' proxy is left as it is.
void EsperaFimNoSocket(db::Connection& c)
{
    const int fd = c.raw() ? PQsocket(c.raw()) : -1;
    if (fd < 0)
        return;
    pollfd p{fd, POLLRDHUP, 0};
    for (int i = 0; i < 400 && !(p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)); ++i)
        ::poll(&p, 1, 5);
}

}  // namespace

// The terminal's server session ends under it (an administrator, a network cut): the next
// statement opens it again. pg_terminate_backend only signals the session: the fault is in
// its known state once the server no longer lists it, else the act would meet a dying
// session on one run and a closed one on the next.
QString Noite::cortaSessao(Terminal& t)
{
    const int processo = t.conexao.serverProcess();
    adversario_.exec(QStringLiteral("select pg_terminate_backend(:pid)"), {{QStringLiteral("pid"), processo}});
    esperaFimDaSessao(processo);
    if (noProxy_ != &t)
        EsperaFimNoSocket(t.conexao);
    return QStringLiteral("sessão cortada");
}

// Another program holds the terminal's cash session past the lock timeout.
QString Noite::prendeCaixa(Terminal& t)
{
    if (t.id_caixa == 0)
        return {};
    adversario_.exec(QStringLiteral("begin"));
    adversario_.exec(QStringLiteral("select 1 from caixa where id_caixa = :c and id_empresa = 1 for update"),
                     {{QStringLiteral("c"), t.id_caixa}});
    travaAberta_ = true;
    return QStringLiteral("caixa preso por outra sessão");
}

// The server takes no new session (its connection limit reached) while the terminal's own was
// cut: the act cannot reach the server at all.
QString Noite::esgotaConexoes(Terminal& t)
{
    porteiro_.exec(QStringLiteral("alter database \"%1\" allow_connections false").arg(nomeBanco_));
    semConexoes_ = true;
    const int processo = t.conexao.serverProcess();
    adversario_.exec(QStringLiteral("select pg_terminate_backend(:pid)"), {{QStringLiteral("pid"), processo}});
    esperaFimDaSessao(processo);
    if (noProxy_ != &t)
        EsperaFimNoSocket(t.conexao);
    return QStringLiteral("servidor sem conexões livres");
}

// Another program holds the row of a sale the act may touch (the last closed sale).
QString Noite::prendeVenda(Terminal&)
{
    if (vendas_.empty())
        return {};
    adversario_.exec(QStringLiteral("begin"));
    adversario_.exec(QStringLiteral("select 1 from venda where ven_001 = :v and emp_001 = 1 for update"),
                     {{QStringLiteral("v"), vendas_.back().id}});
    travaAberta_ = true;
    return QStringLiteral("venda presa por outra sessão");
}

// The night's own sessions (its books, the other program, the server's doorman) met the
// restart: the first statement tells the session was lost, the next opens it again.
void Noite::reabreConexoesDaNoite()
{
    for (db::Connection* c : {&test::testConnection(), &adversario_, &porteiro_}) {
        try {
            c->exec(QStringLiteral("select 1"));
        } catch (const db::DbError&) {
            c->exec(QStringLiteral("select 1"));
        }
    }
}

void Noite::encerraFalha()
{
    encerraFalhaDeRede();
    if (servidorParado_) {
        p_.iniciaServidor();
        servidorParado_ = false;
        reabreConexoesDaNoite();
    }
    {
        // a send's fault strikes that send; the query's 217s last their while
        std::lock_guard trava(sefazMutex_);
        falhaSefaz_ = FalhaSefaz::Nenhuma;
    }
    if (semConexoes_) {
        porteiro_.exec(QStringLiteral("alter database \"%1\" allow_connections true").arg(nomeBanco_));
        semConexoes_ = false;
    }
    if (travaAberta_) {
        adversario_.exec(QStringLiteral("rollback"));
        travaAberta_ = false;
    }
    falhaAtiva_.clear();
}


}  // namespace qvx::noite
