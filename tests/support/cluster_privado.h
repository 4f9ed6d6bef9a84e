#pragma once
// A PostgreSQL cluster of the test binary's own, made with scripts/pg_cluster.sh, for a test
// that stops and starts the server: the suite's shared cluster must never go down under the
// other tests. Made before the first test (a global environment), it takes the place of the
// suite's server for the whole binary: QVX_TEST_PGHOST/PGPORT/TEMPLATE point at it, and its
// template holds db/.

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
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
        porta_ = QString::fromLatin1(roda(QStringLiteral("free_port $((56000 + RANDOM % 4000))"))).trimmed().toInt();
        roda(QStringLiteral("cluster_init \"$D/data\" trust && QVX_PG_FSYNC=off cluster_start \"$D/data\" %1 "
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
        roda(QStringLiteral("QVX_PG_FSYNC=off cluster_start \"$D/data\" %1 \"$D/sock\" \"$D/postgres.log\"").arg(porta_));
    }
    void reinicia(int pausaMs = 300)
    {
        para();
        QThread::msleep(pausaMs);
        inicia();
    }

private:
    QByteArray roda(const QString& comando, bool exige = true)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("D"), dir_.path());
        env.insert(QStringLiteral("R"), QStringLiteral(QVX_SOURCE_DIR));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral(". \"$R/scripts/pg_cluster.sh\"; set -e; ") + comando});
        p.waitForFinished(120000);
        if (exige && (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0))
            throw std::runtime_error("cluster privado: " + comando.toStdString() + ": " +
                                     p.readAllStandardError().toStdString());
        return p.readAllStandardOutput();
    }

    QTemporaryDir dir_{QDir::tempPath() + QStringLiteral("/qvx-cluster-XXXXXX")};
    int porta_ = 0;
};

}  // namespace qvx::test
