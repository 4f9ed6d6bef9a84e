// A busy server is not a dead one: a statement that outlasts the quiet bound while the server
// refuses new sessions (at its connection limit) or opens them late is waited for, whether it
// works or waits on another terminal's lock, and its connection is kept. Only silence ends a
// statement, and a plain read so ended is told nothing was recorded. Every session also asks
// the server to watch its side of the connection.

#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <thread>
#include <signal.h>
#include <unistd.h>

#include "shell/db/connection.h"
#include "shell/db/db_error.h"
#include "shell/protecao.h"
#include "support/proxy_calado.h"
#include "support/test_database.h"

namespace qvx {
namespace {

std::string socketDoBanco()
{
    const db::ConnectionSettings s = test::testDatabaseSettings();
    return QStringLiteral("%1/.s.PGSQL.%2").arg(s.host).arg(s.port).toStdString();
}

// Through the forwarder, with a short quiet bound so that a statement of a few seconds is
// asked about more than once.
db::ConnectionSettings pelo(const test::ProxyCalado& proxy)
{
    db::ConnectionSettings s = test::testDatabaseSettings();
    s.host = QStringLiteral("127.0.0.1");
    s.port = proxy.porta();
    s.silentAfterMs = 400;
    s.reopenPauseMs = 300;
    return s;
}

QString erroDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const std::exception& e) {
        return TextoDoErro(e);
    }
    return {};
}

class ServidorOcupado : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::execSql(QStringLiteral("create table if not exists servidor_ocupado (id int primary key, quem text)"));
        test::execSql(QStringLiteral("insert into servidor_ocupado values (1, 'ninguem') on conflict do nothing"));
    }
};

// The two kinds of long statement a terminal waits on: one the server works on, and a write
// that waits on a row another terminal holds for longer than the quiet bound.
struct Longa {
    const char* nome;
    bool espera_trava;
};
constexpr Longa kLongas[] = {{"working", false}, {"waiting on a lock", true}};

// Runs the long statement on `terminal`; the row's holder lets go after 2,5 s.
QString rodaLonga(db::Connection& terminal, const Longa& longa)
{
    if (!longa.espera_trava)
        return erroDe([&] { terminal.exec(QStringLiteral("select pg_sleep(2.5)")); });
    db::Connection dono;
    dono.open(test::testDatabaseSettings());
    dono.exec(QStringLiteral("begin"));
    dono.exec(QStringLiteral("update servidor_ocupado set quem = 'dono' where id = 1"));
    std::thread solta([&] {
        QThread::msleep(2500);
        dono.exec(QStringLiteral("commit"));
    });
    const QString erro = erroDe(
        [&] { terminal.exec(QStringLiteral("update servidor_ocupado set quem = 'terminal' where id = 1")); });
    solta.join();
    return erro;
}

TEST_F(ServidorOcupado, aStatementIsWaitedForWhileNewSessionsOpenLate)
{
    for (const Longa& longa : kLongas) {
        SCOPED_TRACE(longa.nome);
        test::ProxyCalado proxy(socketDoBanco());
        db::Connection terminal;
        terminal.open(pelo(proxy));
        const int processo = terminal.serverProcess();
        proxy.atrasaNovas(2500);  // every check's session opens 2,5 s late

        EXPECT_EQ(rodaLonga(terminal, longa), QString());
        EXPECT_GE(terminal.silenceChecks(), 1u) << "the statement outlasted the quiet bound and was asked about";
        EXPECT_EQ(terminal.serverProcess(), processo) << "the connection was kept";
        EXPECT_FALSE(terminal.serverUnreachable());
        proxy.atrasaNovas(0);
        EXPECT_EQ(terminal.exec(QStringLiteral("select 1")).value(0, 0).toInt(), 1) << "no pause after it";
    }
    EXPECT_EQ(test::testConnection().exec(QStringLiteral("select quem from servidor_ocupado where id = 1")).text(0, 0),
              QStringLiteral("terminal"))
        << "the write that waited on the lock landed, once";
}

// Opens `terminal` as the role allowed one session. The session a closed connection leaves, and
// the refused sessions of its silence checks, end on the server a moment after their client
// let go, and count against the limit until then: the open is tried again while the server
// says the limit is reached, up to a minute, which is only the give-up point.
void abreQuandoOPapelLivre(db::Connection& terminal, const db::ConnectionSettings& s)
{
    for (int tentativa = 0;; ++tentativa) {
        try {
            terminal.open(s);
            return;
        } catch (const db::DbError& e) {
            if (tentativa == 6000 || !e.message().contains(QStringLiteral("too many connections")))
                throw;
        }
        QThread::msleep(10);
    }
}

TEST_F(ServidorOcupado, aStatementIsWaitedForWhileTheServerRefusesNewSessions)
{
    // A role allowed one session: every check's session is refused by the server itself with
    // "too many connections", as at the server's own limit, without filling the shared server.
    const QString papel = QStringLiteral("qvx_limite_%1").arg(::getpid());
    test::execSql(QStringLiteral("drop role if exists %1").arg(papel));
    test::execSql(QStringLiteral("create role %1 login connection limit 1").arg(papel));
    test::execSql(QStringLiteral("grant select, update on servidor_ocupado to %1").arg(papel));
    for (const Longa& longa : kLongas) {
        SCOPED_TRACE(longa.nome);
        db::ConnectionSettings s = test::testDatabaseSettings();
        s.user = papel;
        s.silentAfterMs = 400;
        db::Connection terminal;
        abreQuandoOPapelLivre(terminal, s);
        const int processo = terminal.serverProcess();
        db::Connection outra;
        EXPECT_THROW(outra.open(s), db::DbError) << "the limit holds: a check cannot get a session";

        EXPECT_EQ(rodaLonga(terminal, longa), QString());
        EXPECT_GE(terminal.silenceChecks(), 2u);
        EXPECT_EQ(terminal.serverProcess(), processo);
        EXPECT_FALSE(terminal.serverUnreachable());
    }
    test::execSql(QStringLiteral("drop owned by %1").arg(papel));
    test::execSql(QStringLiteral("drop role %1").arg(papel));
}

// A running till whose session ended while the server is full (its role's limit, as at the
// server's own) is told the server is full, not that its connection was lost, and keeps no
// pause: once a slot is free its next action works.
TEST_F(ServidorOcupado, aRunningTillAtTheLimitIsToldTheServerIsFullAndWorksOnceASlotIsFree)
{
    const QString papel = QStringLiteral("qvx_cheio_%1").arg(::getpid());
    test::execSql(QStringLiteral("drop role if exists %1").arg(papel));
    test::execSql(QStringLiteral("create role %1 login connection limit 1").arg(papel));
    db::ConnectionSettings s = test::testDatabaseSettings();
    s.user = papel;
    db::Connection terminal;
    abreQuandoOPapelLivre(terminal, s);
    const int processo = terminal.serverProcess();
    test::testConnection().exec(QStringLiteral("select pg_terminate_backend(:p, 5000)"), {{QStringLiteral("p"), processo}});
    auto outra = std::make_unique<db::Connection>();
    abreQuandoOPapelLivre(*outra, s);  // takes the slot the ended session left

    EXPECT_EQ(erroDe([&] { terminal.exec(QStringLiteral("select 1")); }),
              db::ServidorOcupado::mensagem(db::ServidorOcupado::Motivo::Cheio));
    EXPECT_FALSE(terminal.serverUnreachable()) << "the server answered";
    outra.reset();
    QString erro = QStringLiteral("-");
    for (int i = 0; i < 6000 && !erro.isEmpty(); ++i) {  // the freed slot ends on the server a moment later
        erro = erroDe([&] { terminal.exec(QStringLiteral("select 1")); });
        if (!erro.isEmpty())
            QThread::msleep(10);
    }
    EXPECT_EQ(erro, QString());
    terminal.close();
    test::execSql(QStringLiteral("drop role %1").arg(papel));
}

// At the connection limit no check can get a session to ask about ours: with the session's own
// server process stopped the statement would be waited for without end. It is waited for the
// refused checks' bound, then ended as silence (a read: nothing recorded).
TEST_F(ServidorOcupado, aStoppedSessionAtTheLimitIsGivenUpAtTheRefusedChecksBound)
{
    const QString papel = QStringLiteral("qvx_parado_%1").arg(::getpid());
    test::execSql(QStringLiteral("drop role if exists %1").arg(papel));
    test::execSql(QStringLiteral("create role %1 login connection limit 1").arg(papel));
    test::execSql(QStringLiteral("grant select on servidor_ocupado to %1").arg(papel));
    db::ConnectionSettings s = test::testDatabaseSettings();
    s.user = papel;
    s.silentAfterMs = 400;
    s.refusedChecksGiveUpMs = 2000;
    db::Connection terminal;
    abreQuandoOPapelLivre(terminal, s);
    const int processo = terminal.serverProcess();
    ASSERT_EQ(::kill(processo, SIGSTOP), 0) << "the test stops its own server process";
    const QString erro = erroDe([&] { terminal.exec(QStringLiteral("select quem from servidor_ocupado where id = 1")); });
    ::kill(processo, SIGCONT);
    EXPECT_EQ(erro, db::ServidorInacessivel(false).message());
    EXPECT_GE(terminal.silenceChecks(), 2u) << "each check refused at the limit, then the bound";
    terminal.close();
    test::execSql(QStringLiteral("drop owned by %1").arg(papel));
    test::execSql(QStringLiteral("drop role %1").arg(papel));
}

// What the server says when it refuses a session for now, as its English and Portuguese texts
// read: full or stopping, never taken for a server out of reach.
TEST(ServidorOcupadoTexto, theRefusalsOfAServerThatAnsweredAreTold)
{
    using M = db::ServidorOcupado::Motivo;
    const struct {
        const char* texto;
        std::optional<M> motivo;
    } casos[] = {
        {"connection to server at \"10.0.0.5\", port 5432 failed: FATAL:  sorry, too many clients already", M::Cheio},
        {"FATAL:  remaining connection slots are reserved for non-replication superuser connections", M::Cheio},
        {"FATAL:  too many connections for role \"caixa\"", M::Cheio},
        {"FATAL:  desculpe, muitos clientes conectados", M::Cheio},
        {"FATAL:  the database system is shutting down", M::Desligando},
        {"FATAL:  the database system is starting up", M::Desligando},
        {"FATAL:  o sistema de banco de dados está desligando", M::Desligando},
        {"connection to server at \"10.0.0.5\", port 5432 failed: Connection refused", std::nullopt},
        {"could not translate host name \"servidor\" to address: Name or service not known", std::nullopt},
        {"FATAL:  password authentication failed for user \"caixa\"", std::nullopt},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(db::servidorOcupadoPela(QString::fromUtf8(c.texto)), c.motivo);
    }
}

// A server whose data disk is full (class 53, "could not extend file") is told in Portuguese,
// and the unit it refused recorded nothing.
TEST_F(ServidorOcupado, aFullDiskIsToldInPortugueseWithNothingRecorded)
{
    test::execSql(QStringLiteral(
        "create table if not exists disco_cheio (n int);"
        "create or replace function fn_disco_cheio() returns trigger language plpgsql as $$ begin "
        "  raise exception using errcode = '53100', message = 'could not extend file \"base/16384/16385\": "
        "No space left on device'; end $$;"
        "drop trigger if exists disco_cheio on disco_cheio;"
        "create trigger disco_cheio before insert on disco_cheio for each row execute function fn_disco_cheio()"));
    db::Connection terminal;
    terminal.open(test::testDatabaseSettings());
    QString erro;
    try {
        db::Transaction t(terminal);
        terminal.exec(QStringLiteral("update servidor_ocupado set quem = 'disco' where id = 1"));
        terminal.exec(QStringLiteral("insert into disco_cheio values (1)"));
        t.commit();
    } catch (const db::DbError& e) {
        erro = e.message();
        EXPECT_EQ(e.sqlstate(), QStringLiteral("53100"));
        EXPECT_TRUE(e.detail().contains(QStringLiteral("No space left on device"))) << "the server's words kept";
    }
    EXPECT_EQ(erro, QStringLiteral("O disco do servidor do banco de dados está cheio; nada desta operação foi gravado. "
                                   "Libere espaço no servidor e tente novamente."));
    EXPECT_NE(test::testConnection().exec(QStringLiteral("select quem from servidor_ocupado where id = 1")).text(0, 0),
              QStringLiteral("disco"));
    EXPECT_EQ(test::testConnection().exec(QStringLiteral("select count(*) from disco_cheio")).value(0, 0).toInt(), 0);
}

TEST_F(ServidorOcupado, aSilentServerEndsAReadAsNothingRecordedAndAWriteAsMaybe)
{
    test::execSql(QStringLiteral("create sequence if not exists servidor_ocupado_seq"));
    const struct {
        const char* sql;
        bool talvez;
    } casos[] = {
        {"select quem from servidor_ocupado where id = 1", false},
        {"show lock_timeout", false},
        {"select quem from servidor_ocupado where id = 1 for update", true},
        {"select nextval('servidor_ocupado_seq')", true},
        {"select fn_arredonda_centavos(1.005)", true},  // the program's functions may write
        {"update servidor_ocupado set quem = 'calado' where id = 1", true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.sql);
        test::ProxyCalado proxy(socketDoBanco());
        db::ConnectionSettings s = pelo(proxy);
        s.silenceCheckMs = 1000;
        db::Connection terminal;
        terminal.open(s);
        proxy.para(test::ProxyCalado::Ambos);
        const QString erro = erroDe([&] { terminal.exec(QString::fromLatin1(caso.sql)); });
        proxy.volta();
        EXPECT_EQ(erro, db::ServidorInacessivel(caso.talvez).message());
        EXPECT_EQ(terminal.silenceChecks(), 1u) << "one check, whose session had not a byte back, ends it";
    }
}

TEST_F(ServidorOcupado, everySessionAsksTheServerToWatchItsSideAndNamesItsTerminal)
{
    // over TCP to the server itself (through the forwarder its side would be a local socket)
    db::ConnectionSettings s = test::testDatabaseSettings();
    s.host = QStringLiteral("127.0.0.1");
    db::Connection terminal;
    terminal.open(s);
    const struct {
        const char* nome;
        const char* valor;
    } esperados[] = {{"tcp_keepalives_idle", "3"},
                     {"tcp_keepalives_interval", "2"},
                     {"tcp_keepalives_count", "3"},
                     {"tcp_user_timeout", "9000"}};
    // the server reads these back from its own socket
    for (const auto& e : esperados)
        EXPECT_EQ(terminal.exec(QStringLiteral("show %1").arg(QString::fromLatin1(e.nome))).text(0, 0),
                  QString::fromLatin1(e.valor))
            << e.nome;
    EXPECT_TRUE(terminal.exec(QStringLiteral("show application_name")).text(0, 0).startsWith(QStringLiteral("Quorvix (")));
}

}  // namespace
}  // namespace qvx
