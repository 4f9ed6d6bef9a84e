#pragma once
// A PostgreSQL cluster of the test binary's own, made with scripts/pg_cluster.sh, for a test
// that stops and starts the server: the suite's shared cluster must never go down under the
// other tests. Made before the first test (a global environment), it takes the place of the
// suite's server for the whole binary: QVX_TEST_PGHOST/PGPORT/TEMPLATE point at it, and its
// template holds db/. It listens on a Unix socket in its own folder only: no TCP port at all,
// so no other cluster or program's connection can take its address; the port number only
// names the socket file. A server that does not start throws with the reason and the log's
// place (kept in QVX_CLUSTER_LOGS, the build folder's clusters/ under scripts/test.sh, else
// clusters/ in the test's working folder).

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <gtest/gtest.h>
#include <stdexcept>

namespace qvx::test {

class ClusterPrivado final : public ::testing::Environment {
public:
    // Run from a global constructor of the test, before any connection is made.
    ClusterPrivado()
    {
        dir_.setAutoRemove(true);
        QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                               QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        roda(QStringLiteral("cluster_init \"$D/data\" trust && QVX_PG_LISTEN= QVX_PG_DESCARTAVEL=1 cluster_start \"$D/data\" %1 "
                            "\"$D/sock\" \"$D/postgres.log\" && psql -X -q -h \"$D/sock\" -p %1 -U postgres -d postgres "
                            "-c 'create database qvx_template' >/dev/null && "
                            "load_sql_folder \"$D/sock\" %1 qvx_template \"$R/db\"")
                 .arg(porta_));
        qputenv("QVX_TEST_PGHOST", (dir_.path() + QStringLiteral("/sock")).toLocal8Bit());
        qputenv("QVX_TEST_PGPORT", QByteArray::number(porta_));
        qputenv("QVX_TEST_PGUSER", "postgres");
        qputenv("QVX_TEST_TEMPLATE", "qvx_template");
        ::testing::AddGlobalTestEnvironment(this);  // torn down after the database's copy
    }
    void TearDown() override { roda(QStringLiteral("cluster_stop \"$D/data\""), false); }

    // The server stops (fast shutdown: every session is ended) and, unless told otherwise,
    // starts again after `pausaMs`.
    void para() { roda(QStringLiteral("as_owner \"$PG_BIN/pg_ctl\" -D \"$D/data\" -m fast -w stop >/dev/null")); }
    void inicia()
    {
        roda(QStringLiteral("QVX_PG_LISTEN= QVX_PG_DESCARTAVEL=1 cluster_start \"$D/data\" %1 \"$D/sock\" \"$D/postgres.log\"")
                 .arg(porta_));
    }
    void reinicia(int pausaMs = 300)
    {
        para();
        QThread::msleep(pausaMs);
        inicia();
    }

private:
    // Runs `comando` in bash with the cluster functions; its output. No Qt event machinery:
    // this runs before the application object exists.
    QByteArray roda(const QString& comando, bool exige = true)
    {
        const QString erros = dir_.path() + QStringLiteral("/comando.err");
        const QString linha = QStringLiteral("D='%1' R='%2' bash -c '. \"$R/scripts/pg_cluster.sh\"; "
                                                 "export QVX_CLUSTER_LOGS=\"${QVX_CLUSTER_LOGS:-$PWD/clusters}\"; set -e; %3' 2>'%4'")
                                  .arg(dir_.path(), QStringLiteral(QVX_SOURCE_DIR),
                                       QString(comando).replace(QLatin1Char('\''), QStringLiteral("'\\''")), erros);
        FILE* p = ::popen(linha.toLocal8Bit().constData(), "r");
        if (!p)
            throw std::runtime_error("cluster privado: bash não iniciou");
        QByteArray saida;
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
            saida.append(buf, qsizetype(n));
        const int status = ::pclose(p);
        if (exige && status != 0) {
            QFile f(erros);
            f.open(QIODevice::ReadOnly);
            throw std::runtime_error("cluster privado: " + comando.toStdString() + ": " + f.readAll().toStdString());
        }
        return saida;
    }

    QTemporaryDir dir_{QDir::tempPath() + QStringLiteral("/qvx-cluster-XXXXXX")};
    // names the socket file in the cluster's own folder; no TCP port is opened
    int porta_ = 5432;
};

}  // namespace qvx::test
