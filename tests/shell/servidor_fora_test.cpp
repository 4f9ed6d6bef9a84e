// The server's address stops answering under two terminals (each its own connection and
// thread): the first action of each tries to reach the server once, with the reopen's short
// time-out, the next ones fail with the message without a new try while the pause lasts (the
// forwarder counts the tries), nothing is written, and once the server answers again both
// terminals work and are told so.

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

#include "shell/db/connection.h"
#include "shell/db/db_error.h"
#include "support/proxy_queda.h"
#include "support/test_database.h"

namespace qvx {
namespace {

constexpr int kTempoCurtoS = 2;  // the reopen's time-out (libpq's least)
// No reopen is tried again before this: long beside the next two actions, which follow the
// first at once, so that however busy the machine they fall within it.
constexpr int kPausaMs = 3000;
// A connect without the short time-out would wait for good on an address that takes the
// connection and never answers; ten times the short time-out rules that out, and no busy
// machine stretches a 2 s wait tenfold.
constexpr qint64 kSemPrenderMs = kTempoCurtoS * 1000 * 10;

struct Acao {
    qint64 ms = 0;
    QString erro;  // empty when it worked
};

Acao age(db::Connection& c, const QString& sql)
{
    QElapsedTimer t;
    t.start();
    Acao a;
    try {
        c.exec(sql);
    } catch (const db::DbError& e) {
        a.erro = e.message();
    }
    a.ms = t.elapsed();
    return a;
}

TEST(ServidorFora, theActionsFailAtOnceAfterAShortWaitAndTheTerminalsAreToldWhenTheServerIsBack)
{
    test::execSql(QStringLiteral("create table if not exists servidor_fora (terminal text)"));
    db::ConnectionSettings s = test::testDatabaseSettings();
    test::ProxyQueda proxy(QStringLiteral("%1/.s.PGSQL.%2").arg(s.host).arg(s.port).toStdString());
    s.host = QStringLiteral("127.0.0.1");
    s.port = proxy.porta();
    s.reopenTimeoutSeconds = kTempoCurtoS;
    s.reopenPauseMs = kPausaMs;
    db::Connection terminais[2];
    for (db::Connection& c : terminais) {
        c.open(s);
        ASSERT_TRUE(age(c, QStringLiteral("select 1")).erro.isEmpty());
    }
    // the hooks stay for the process: what they fill lives as long
    static std::mutex m;
    static QList<std::pair<const db::Connection*, bool>> avisos;
    db::Connection::addReachHook([](db::Connection& c, bool alcancavel) {
        const std::lock_guard g(m);
        avisos.append({&c, alcancavel});
    });

    proxy.cai();
    // both terminals at once: a read, a write, and another read
    QList<Acao> feitas[2];
    std::thread ths[2];
    for (int k = 0; k < 2; ++k)
        ths[k] = std::thread([&, k] {
            feitas[k] << age(terminais[k], QStringLiteral("select count(*) from servidor_fora"))
                      << age(terminais[k], QStringLiteral("insert into servidor_fora values ('T%1')").arg(k))
                      << age(terminais[k], QStringLiteral("select 1"));
        });
    for (std::thread& t : ths)
        t.join();
    const QString mensagem = db::ServidorInacessivel().message();
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(feitas[k].size(), 3);
        EXPECT_LE(feitas[k][0].ms, kSemPrenderMs) << "terminal " << k;
        for (const Acao& a : feitas[k])
            EXPECT_EQ(a.erro, mensagem) << "terminal " << k;
        EXPECT_TRUE(terminais[k].serverUnreachable());
    }
    EXPECT_EQ(proxy.tentativasRetidas(), 2) << "one try a terminal: within the pause the next actions try nothing";
    {
        const std::lock_guard g(m);
        EXPECT_EQ(avisos.size(), 2);  // each terminal told once that the server is out of reach
        for (const auto& [c, alcancavel] : avisos)
            EXPECT_FALSE(alcancavel);
        avisos.clear();
    }

    proxy.volta();
    QThread::msleep(kPausaMs + 50);
    for (db::Connection& c : terminais) {
        const Acao a = age(c, QStringLiteral("select count(*) from servidor_fora"));
        EXPECT_TRUE(a.erro.isEmpty()) << a.erro.toStdString();
        EXPECT_FALSE(c.serverUnreachable());
    }
    EXPECT_EQ(avisos, (QList<std::pair<const db::Connection*, bool>>{{&terminais[0], true}, {&terminais[1], true}}));
    EXPECT_EQ(test::testConnection().exec(QStringLiteral("select count(*) from servidor_fora")).value(0, 0).toInt(), 0);
}

}  // namespace
}  // namespace qvx
