#pragma once
// A closing's connection ended from outside at one of its writes: as soon as the connection
// waits on the lock this helper holds on a table, another connection terminates it, and the
// lock goes with it. The closings' tests check that what is left is whole or absent.

#include <QList>
#include <QString>
#include <QThread>
#include <atomic>
#include <thread>

#include "shell/db/connection.h"
#include "support/test_database.h"

namespace qvx::test {

// How many of the backends `pids` wait on a lock.
inline int esperando(db::Connection& c, const QList<int>& pids)
{
    int n = 0;
    for (int pid : pids)
        n += c.exec(QStringLiteral("select count(*) from pg_stat_activity where pid = :pid and wait_event_type = 'Lock'"),
                    {{QStringLiteral("pid"), pid}})
                 .value(0, 0)
                 .toInt();
    return n;
}

// Ends the connection of backend `pid` as soon as it waits on the lock this one holds on
// `tabela`.
class FimDaConexao {
public:
    FimDaConexao(const QString& tabela, int pid)
        : thread_([this, tabela, pid] {
              db::Connection bloqueio;
              bloqueio.open(testDatabaseSettings());
              db::Transaction segura(bloqueio);
              bloqueio.exec(QStringLiteral("lock table %1 in exclusive mode").arg(tabela));
              pronto_ = true;
              db::Connection observa;
              observa.open(testDatabaseSettings());
              for (int i = 0; i < 1500 && !terminou_; ++i) {
                  if (esperando(observa, {pid}) > 0) {
                      observa.exec(QStringLiteral("select pg_terminate_backend(:pid)"), {{QStringLiteral("pid"), pid}});
                      terminou_ = true;
                  } else {
                      QThread::msleep(10);
                  }
              }
          })
    {
        while (!pronto_)
            QThread::msleep(5);
    }
    ~FimDaConexao()
    {
        if (thread_.joinable())
            thread_.join();
    }
    FimDaConexao(const FimDaConexao&) = delete;
    FimDaConexao& operator=(const FimDaConexao&) = delete;
    bool terminou()
    {
        thread_.join();
        return terminou_;
    }

private:
    std::atomic<bool> pronto_{false};
    std::atomic<bool> terminou_{false};
    std::thread thread_;
};

}  // namespace qvx::test
