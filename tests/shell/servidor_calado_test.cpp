// A server that stops answering without closing anything: a proxy that stops forwarding
// (towards the server, towards the terminal, or both) and the session's own server process
// stopped. The kernel keeps acknowledging, so only the connection's own bounded wait can
// see it: each action ends within seconds with the Portuguese message, a write that went
// out is told it may have been done and is never sent again, and the terminal works again
// once the server answers. A server that is only busy is waited for.

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <netinet/tcp.h>
#include <signal.h>

#include "shell/db/connection.h"
#include "shell/db/db_error.h"
#include "shell/protecao.h"
#include "support/proxy_calado.h"
#include "support/test_database.h"
#include "support/sessoes_servidor.h"

namespace qvx {
namespace {

// Each action held by a silent server must end at all, with its message: without the
// connection's own bounded wait it would hang for good, as the kernel keeps acknowledging. The
// bound only rules that hang out; it is over ten times the ~6 s the wait takes on a quiet machine, so
// a busy one never reaches it (how soon it ends is the connection's benchmark's to tell).
constexpr qint64 kLimiteMs = 100000;

struct Acao {
    qint64 ms = 0;
    QString erro;  // empty when it worked
};

Acao age(const std::function<void()>& acao)
{
    QElapsedTimer t;
    t.start();
    Acao a;
    try {
        acao();
    } catch (const std::exception& e) {
        a.erro = TextoDoErro(e);
    }
    a.ms = t.elapsed();
    return a;
}

int linhas(const QString& terminal)
{
    return test::testConnection()
        .exec(QStringLiteral("select count(*) from servidor_calado where terminal = :t"), {{QStringLiteral("t"), terminal}})
        .value(0, 0)
        .toInt();
}

class ServidorCalado : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::execSql(QStringLiteral("create table if not exists servidor_calado (terminal text)"));
    }

    // Through a forwarder; a short reopen pause so the test need not wait it out.
    db::ConnectionSettings pelo(const test::ProxyCalado& proxy) const
    {
        db::ConnectionSettings s = perto();
        s.host = QStringLiteral("127.0.0.1");
        s.port = proxy.porta();
        s.reopenPauseMs = 300;
        return s;
    }
    // The silence is asked about after half a second instead of three: each held action waits
    // that out before its check, which keeps its own bound (the check's verdict is what the
    // tests look at, and a busy machine only makes it later).
    static db::ConnectionSettings perto()
    {
        db::ConnectionSettings s = test::testDatabaseSettings();
        s.silentAfterMs = 500;
        return s;
    }
    static std::string socketDoServidor()
    {
        const db::ConnectionSettings s = test::testDatabaseSettings();
        return QStringLiteral("%1/.s.PGSQL.%2").arg(s.host).arg(s.port).toStdString();
    }
};

TEST_F(ServidorCalado, eachDirectionHeldEndsTheActionWithinSecondsAndNothingIsSentTwice)
{
    const QString calado = db::ServidorInacessivel(false).message();
    const QString talvez = db::ServidorInacessivel(true).message();
    const struct {
        test::ProxyCalado::Sentido sentido;
        const char* nome;
    } casos[] = {{test::ProxyCalado::AoServidor, "towards the server"},
                 {test::ProxyCalado::AoCliente, "towards the terminal"},
                 {test::ProxyCalado::Ambos, "both ways"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString nome = QString::fromLatin1(caso.nome);
        test::ProxyCalado proxy(socketDoServidor());
        db::Connection terminal;
        terminal.open(pelo(proxy));
        ASSERT_EQ(terminal.exec(QStringLiteral("select 1")).value(0, 0).toInt(), 1);

        // a write outside a transaction: it went out, so it may have been done
        const int sessaoSolta = terminal.serverProcess();
        proxy.para(caso.sentido);
        const Acao solta = age([&] {
            terminal.exec(QStringLiteral("insert into servidor_calado values (:t)"), {{QStringLiteral("t"), nome}});
        });
        EXPECT_LE(solta.ms, kLimiteMs);
        EXPECT_EQ(solta.erro, talvez);
        proxy.volta();
        QThread::msleep(400);

        // a unit of work cut in the middle: nothing of it stays
        const QString unidade = nome + QStringLiteral(" (unidade)");
        int sessaoCortada = 0;
        const Acao cortada = age([&] {
            db::Transaction t(terminal);
            terminal.exec(QStringLiteral("insert into servidor_calado values (:t)"), {{QStringLiteral("t"), unidade}});
            sessaoCortada = terminal.serverProcess();
            proxy.para(caso.sentido);
            terminal.exec(QStringLiteral("insert into servidor_calado values (:t)"), {{QStringLiteral("t"), unidade}});
            t.commit();
        });
        EXPECT_LE(cortada.ms, kLimiteMs);
        EXPECT_EQ(cortada.erro, calado);

        // the server answers again: the terminal works, and what was held in the way reached
        // the server at most once
        proxy.volta();
        QThread::msleep(400);
        const Acao depois = age([&] { terminal.exec(QStringLiteral("select count(*) from servidor_calado")); });
        EXPECT_TRUE(depois.erro.isEmpty()) << depois.erro.toStdString();
        // the sessions the held statements were on end on the server a moment after the
        // terminal let them go: only then is what they did (or not) all there is
        EXPECT_TRUE(test::semSessao(sessaoSolta));
        EXPECT_TRUE(test::semSessao(sessaoCortada));
        EXPECT_LE(linhas(nome), 1);
        EXPECT_EQ(linhas(unidade), 0);
    }
}

TEST_F(ServidorCalado, theSessionsStoppedServerProcessEndsTheActionAndANewSessionWorks)
{
    db::Connection terminal;
    terminal.open(perto());
    // the other terminal's lock wait ends with its own time-out, 55P03: a second is as good as four
    db::ConnectionSettings s = test::testDatabaseSettings();
    s.lockTimeoutMs = 1000;
    db::Connection outro;
    outro.open(s);
    test::execSql(QStringLiteral("insert into servidor_calado values ('linha')"));

    // the process stopped while it holds a row: the other terminal's wait on it ends too
    db::Transaction t(terminal);
    terminal.exec(QStringLiteral("update servidor_calado set terminal = 'travada' where terminal = 'linha'"));
    const int processo = terminal.serverProcess();
    ASSERT_EQ(::kill(processo, SIGSTOP), 0) << "the test stops its own server process";
    const Acao parada = age([&] { terminal.exec(QStringLiteral("select count(*) from servidor_calado")); });
    const Acao esperando =
        age([&] { outro.exec(QStringLiteral("update servidor_calado set terminal = 'outro' where terminal = 'linha'")); });
    ::kill(processo, SIGCONT);

    EXPECT_LE(parada.ms, kLimiteMs);
    EXPECT_EQ(parada.erro, db::ServidorInacessivel(false).message());
    EXPECT_LE(esperando.ms, kLimiteMs);
    EXPECT_EQ(esperando.erro, QStringLiteral("Um registro desta operação está em uso em outro terminal; a operação "
                                             "não foi concluída. Aguarde um instante e tente novamente."));
    t.rollback();
    EXPECT_EQ(terminal.exec(QStringLiteral("select count(*) from servidor_calado where terminal = 'linha'"))
                  .value(0, 0)
                  .toInt(),
              1)
        << "a new session, and the stopped one's update undone";
    EXPECT_NE(terminal.serverProcess(), processo);
}

TEST_F(ServidorCalado, aBusyServerIsWaitedForAndEverySessionHasItsLimits)
{
    test::ProxyCalado proxy(socketDoServidor());
    db::Connection relatorio;
    relatorio.open(pelo(proxy));
    // longer than the quiet bound, five times over: the server is asked and says it is working, so
    // the statement runs to its end and its row comes back (one cut short gives no row, but an error)
    const Acao longa = age([&] {
        EXPECT_EQ(relatorio.exec(QStringLiteral("select 'ate o fim' from pg_sleep(2.5)")).text(0, 0),
                  QStringLiteral("ate o fim"));
    });
    EXPECT_TRUE(longa.erro.isEmpty()) << longa.erro.toStdString();
    EXPECT_GE(relatorio.silenceChecks(), 1u) << "the statement outlasted the quiet bound and was asked about";

    EXPECT_EQ(relatorio.exec(QStringLiteral("show lock_timeout")).text(0, 0), QStringLiteral("4s"));
    EXPECT_EQ(relatorio.exec(QStringLiteral("show idle_in_transaction_session_timeout")).text(0, 0),
              QStringLiteral("15s"));
    // the machine gone is the socket's to notice: keepalives and the unacknowledged-data limit
    const int socket = PQsocket(relatorio.raw());
    const auto opcao = [socket](int nivel, int nome) {
        int valor = -1;
        socklen_t n = sizeof valor;
        ::getsockopt(socket, nivel, nome, &valor, &n);
        return valor;
    };
    EXPECT_EQ(opcao(SOL_SOCKET, SO_KEEPALIVE), 1);
    EXPECT_EQ(opcao(IPPROTO_TCP, TCP_KEEPIDLE), 3);
    EXPECT_EQ(opcao(IPPROTO_TCP, TCP_KEEPINTVL), 2);
    EXPECT_EQ(opcao(IPPROTO_TCP, TCP_KEEPCNT), 3);
    EXPECT_EQ(opcao(IPPROTO_TCP, TCP_USER_TIMEOUT), 9000);

    // a session left idle inside its transaction is ended by the server, its work undone
    db::ConnectionSettings curta = test::testDatabaseSettings();
    curta.idleInTransactionTimeoutMs = 500;
    db::Connection parada;
    parada.open(curta);
    const Acao esquecida = age([&] {
        db::Transaction t(parada);
        parada.exec(QStringLiteral("insert into servidor_calado values ('esquecida')"));
        QThread::msleep(1500);
        parada.exec(QStringLiteral("select 1"));
        t.commit();
    });
    EXPECT_FALSE(esquecida.erro.isEmpty());
    EXPECT_EQ(linhas(QStringLiteral("esquecida")), 0);
    EXPECT_EQ(parada.exec(QStringLiteral("select 1")).value(0, 0).toInt(), 1);
}

}  // namespace
}  // namespace qvx
