// A till stopped while it holds a sale's closing: another terminal is refused with the name
// of the terminal that holds the sale, the server watches the stopped till's connection
// from its own side with the program's short keepalive, and once the server ends that
// session the sale's closing is free for the other terminal at once.
//
// What this proves and what it does not: on one machine a stopped process's kernel still
// answers keepalives, so here nothing at the TCP level ends the session; the test checks
// that the server armed its keepalive on the till's connection (idle 3 s, so a till whose
// machine or cable is gone is ended within about 9 s) and ends the session itself, as the
// server does when those keepalives go unanswered.

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/environment.h"
#include "sales/fechamento/trava_venda.h"
#include "shell/db/connection.h"
#include "support/test_database.h"

namespace qvx {
namespace {

constexpr int kVenda = 77;
constexpr int kEmpresa = 1;

// A process of its own, as another till: its own connection over TCP, the sale's closing
// taken through the program's lock; then it waits to be stopped. Returns its pid once it
// holds the sale.
pid_t tilQueSegura()
{
    const db::ConnectionSettings s = test::testDatabaseSettings();
    int pronto[2];
    if (::pipe(pronto) != 0)
        return -1;
    const pid_t filho = ::fork();
    if (filho == 0) {
        ::close(pronto[0]);
        try {
            environment::setComputerName(QStringLiteral("CAIXA02"));
            db::ConnectionSettings tcp = s;
            tcp.host = QStringLiteral("127.0.0.1");
            auto* c = new db::Connection;  // never closed: the process is stopped, then killed
            c->open(tcp);
            db::setMainConnection(c);
            new fechamento::TravaVenda(kVenda, kEmpresa);
            (void)!::write(pronto[1], "1", 1);
        } catch (...) {
            ::_exit(1);
        }
        for (;;)
            ::pause();
    }
    ::close(pronto[1]);
    char c = 0;
    const bool segura = ::read(pronto[0], &c, 1) == 1;
    ::close(pronto[0]);
    return segura ? filho : -1;
}

// The time left on the server's keepalive timer of its socket towards `portaCliente`, in
// seconds (negative when it has none).
double keepaliveDoServidor(int portaServidor, int portaCliente)
{
    QProcess ss;
    ss.start(QStringLiteral("ss"), {QStringLiteral("-tnoH"), QStringLiteral("state"), QStringLiteral("established"),
                                    QStringLiteral("( sport = :%1 and dport = :%2 )").arg(portaServidor).arg(portaCliente)});
    if (!ss.waitForFinished(10000))
        return -1;
    static const QRegularExpression timer(QStringLiteral("timer:\\(keepalive,([0-9.]+)(ms|sec|min)"));
    const QRegularExpressionMatch m = timer.match(QString::fromLatin1(ss.readAllStandardOutput()));
    if (!m.hasMatch())
        return -1;
    const double valor = m.captured(1).toDouble();
    return m.captured(2) == QStringLiteral("ms") ? valor / 1000 : m.captured(2) == QStringLiteral("min") ? valor * 60 : valor;
}

TEST(TerminalParado, aStoppedTillIsNamedWatchedByTheServerAndItsEndedSessionFreesTheSale)
{
    db::Connection& aqui = test::testConnection();
    const pid_t til = tilQueSegura();
    ASSERT_GT(til, 0) << "the other till took the sale";
    ASSERT_EQ(::kill(til, SIGSTOP), 0);

    try {
        const fechamento::TravaVenda tentativa(kVenda, kEmpresa, std::chrono::milliseconds(200));
        ADD_FAILURE() << "the sale was taken while the stopped till holds it";
    } catch (const fechamento::VendaEmFinalizacao& e) {
        EXPECT_EQ(e.terminal(), QStringLiteral("CAIXA02"));
        EXPECT_STREQ(e.what(), "Esta venda está sendo finalizada no terminal CAIXA02.");
    }

    const db::Result dono = aqui.exec(QStringLiteral(
        "select a.pid, a.client_port from pg_locks l join pg_stat_activity a on a.pid = l.pid "
        "where l.locktype = 'advisory' and l.granted and l.objid = :venda::oid and a.pid <> pg_backend_pid()"),
        {{QStringLiteral("venda"), kVenda}});
    ASSERT_EQ(dono.rowCount(), 1);
    const int processo = dono.value(0, 0).toInt();
    const double resta = keepaliveDoServidor(test::testDatabaseSettings().port, dono.value(0, 1).toInt());
    EXPECT_GE(resta, 0) << "the server watches the till's connection";
    EXPECT_LE(resta, 3.5) << "with the program's 3-s idle, not the system's two hours";

    aqui.exec(QStringLiteral("select pg_terminate_backend(:p)"), {{QStringLiteral("p"), processo}});
    EXPECT_NO_THROW({ const fechamento::TravaVenda retomada(kVenda, kEmpresa, std::chrono::seconds(5)); })
        << "the session gone, its lock went with it";

    ::kill(til, SIGKILL);
    ::waitpid(til, nullptr, 0);
}

}  // namespace
}  // namespace qvx
