/*
 * Gives the test binary a PostgreSQL database of its own, copied from a template. The first call
 * to any of the public functions goes through database(), which creates the copy, opens it and
 * registers it with GoogleTest; later calls reuse it. TearDown closes the connection and drops the
 * copy.
 */
#include "support/test_database.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace qvx::test {
namespace {

QString env(const char* name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

db::ConnectionSettings serverSettings(const QString& database)
{
    db::ConnectionSettings s;
    s.host = env("QVX_TEST_PGHOST");
    s.port = env("QVX_TEST_PGPORT").toInt();
    s.user = env("QVX_TEST_PGUSER").isEmpty() ? QStringLiteral("postgres") : env("QVX_TEST_PGUSER");
    s.database = database;
    return s;
}

class TestDatabase final : public ::testing::Environment {
public:
    // The work is done here rather than in SetUp, which GoogleTest does not call for an
    // environment registered once the tests are running.
    TestDatabase()
    {
        if (env("QVX_TEST_PGHOST").isEmpty() || env("QVX_TEST_TEMPLATE").isEmpty())
            throw std::runtime_error("database tests need the server started by scripts/test.sh "
                                     "(QVX_TEST_PGHOST, QVX_TEST_PGPORT, QVX_TEST_TEMPLATE)");
        const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', -1);
        // Program "db-tests" with pid 4242 gets "qvx_db_tests_4242". The name goes unquoted into
        // the SQL, hence the lower case and underscores, and the pid keeps binaries running at the
        // same time apart.
        name_ = QStringLiteral("qvx_%1_%2").arg(exe.toLower().replace('-', '_')).arg(getpid());
        db::Connection admin;
        admin.open(serverSettings(QStringLiteral("postgres")));
        // Clears a leftover from an earlier process that had the same name and pid.
        admin.exec(QStringLiteral("drop database if exists %1").arg(name_));
        admin.exec(QStringLiteral("create database %1 template %2").arg(name_, env("QVX_TEST_TEMPLATE")));
        settings_ = serverSettings(name_);
        main_.open(settings_);
        db::setMainConnection(&main_);
    }

    void TearDown() override
    {
        db::setMainConnection(nullptr);
        main_.close();
        try {
            db::Connection admin;
            admin.open(serverSettings(QStringLiteral("postgres")));
            // PostgreSQL refuses to drop a database in use; force ends the sessions still open on
            // it.
            admin.exec(QStringLiteral("drop database if exists %1 with (force)").arg(name_));
        } catch (const std::exception&) {
            // the cluster is thrown away with the run anyway
        }
    }

    db::ConnectionSettings settings_;
    db::Connection main_;
    QString name_;
};

TestDatabase* g_database = nullptr;

TestDatabase& database()
{
    if (!g_database) {
        // If the constructor throws, g_database stays null and the next call tries again.
        g_database = new TestDatabase;
        ::testing::AddGlobalTestEnvironment(g_database);  // gtest owns it and calls TearDown
    }
    return *g_database;
}

}  // namespace

db::ConnectionSettings testDatabaseSettings() { return database().settings_; }
db::Connection& testConnection() { return database().main_; }
void execSql(const QString& sql) { testConnection().execScript(sql); }

}  // namespace qvx::test
