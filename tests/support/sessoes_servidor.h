#pragma once
// The server's sessions as a test sees them: one a client left, which the server ends a
// moment later, sessions that wait on a lock, and a session's wait on another's lock made long
// enough to be plain. Each wait is for the event it names, given up only after a minute, far
// beyond what any machine takes: a count read at one moment after a cancel, a kill or a cut
// sees a session that is still going, or one that has not yet opened.

#include <QString>
#include <chrono>
#include <functional>
#include <thread>
#include <unistd.h>

#include "shell/db/connection.h"
#include "support/test_database.h"

namespace qvx::test {

// Waits until the server has ended the session of backend `processo` (a client that closed or
// was killed: the server ends its session a moment later, not at once); false when it still
// lives after a minute, which is only the give-up point.
inline bool semSessao(int processo)
{
    for (int i = 0; i < 6000; ++i) {
        if (testConnection()
                .exec(QStringLiteral("select count(*) from pg_stat_activity where pid = :p"), {{QStringLiteral("p"), processo}})
                .value(0, 0)
                .toInt() == 0)
            return true;
        ::usleep(10000);
    }
    return false;
}

// Looks at `pronto` every 10 ms until it holds; false when it still does not after `limite`
// (a minute), which is only the give-up point.
inline bool ateQue(const std::function<bool()>& pronto, std::chrono::milliseconds limite = std::chrono::minutes(1))
{
    const auto fim = std::chrono::steady_clock::now() + limite;
    while (!pronto()) {
        if (std::chrono::steady_clock::now() >= fim)
            return pronto();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The client sessions of the test's database the server lists, `observa`'s own left out.
// Inside a transaction the server keeps one picture of its activity: it is taken afresh.
inline int outrasSessoes(db::Connection& observa, const QString& condicao = QString())
{
    observa.exec(QStringLiteral("select pg_stat_clear_snapshot()"));
    return observa
        .exec(QStringLiteral("select count(*) from pg_stat_activity where datname = current_database()"
                             " and backend_type = 'client backend' and pid <> pg_backend_pid()%1")
                  .arg(condicao.isEmpty() ? QString() : QStringLiteral(" and (%1)").arg(condicao)))
        .value(0, 0)
        .toInt();
}

// Waits until the server lists no client session of the test's database but `observa`'s: the
// workers' and other terminals' connections closed and their sessions ended. False after a
// minute.
inline bool semOutrasSessoes(db::Connection& observa = testConnection())
{
    return ateQue([&] { return outrasSessoes(observa) == 0; });
}

// Waits until at least `n` other sessions of the test's database wait on a lock (terminals
// queued behind a lock a test holds). False after a minute.
inline bool sessoesEsperandoTrava(int n, db::Connection& observa = testConnection())
{
    return ateQue([&] { return outrasSessoes(observa, QStringLiteral("wait_event_type = 'Lock'")) >= n; });
}

// While it lives, a wait of `conexao` on another session's lock lasts up to ten minutes instead
// of the program's seconds: a screen that waited on a lock held meanwhile would then overrun
// kSemEsperaMs many times over, where its usual time-out would end the wait within seconds and
// hide it. kSemEsperaMs is itself far above what a refusal without waiting takes on a quiet
// machine (some milliseconds), so no busy machine reaches it.
class EsperaDeTravaLonga {
public:
    explicit EsperaDeTravaLonga(db::Connection& conexao) : conexao_(conexao)
    {
        conexao_.exec(QStringLiteral("set lock_timeout = '10min'"));
    }
    ~EsperaDeTravaLonga() { conexao_.exec(QStringLiteral("reset lock_timeout")); }
    EsperaDeTravaLonga(const EsperaDeTravaLonga&) = delete;
    EsperaDeTravaLonga& operator=(const EsperaDeTravaLonga&) = delete;

private:
    db::Connection& conexao_;
};
inline constexpr qint64 kSemEsperaMs = 60000;

}  // namespace qvx::test
