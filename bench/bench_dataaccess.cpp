// Round trips of the data layer beside a bare libpq "select 1" on the same server.
// Run against the test cluster: QVX_TEST_PGHOST / QVX_TEST_PGPORT / QVX_BENCH_DB.
#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include "shell/funcao_db.h"

namespace {

qvx::db::ConnectionSettings settings()
{
    qvx::db::ConnectionSettings s;
    // An unset host gives an empty string, and a port that is unset or not a number gives 0.
    s.host = QString::fromLocal8Bit(qgetenv("QVX_TEST_PGHOST"));
    s.port = qEnvironmentVariableIntValue("QVX_TEST_PGPORT");
    s.database = qEnvironmentVariableIsSet("QVX_BENCH_DB") ? QString::fromLocal8Bit(qgetenv("QVX_BENCH_DB"))
                                                           : QStringLiteral("postgres");
    return s;
}

qvx::db::Connection& connection()
{
    // One connection serves the three benchmarks. Each asks for it before its loop, so connecting
    // is not part of any measured pass.
    static qvx::db::Connection c;
    if (!c.isOpen()) {
        c.open(settings());
        // BuscaCampo below is given no connection, so the main one has to be registered before it
        // runs. Being static, c outlives the benchmarks that use it through this pointer.
        qvx::db::setMainConnection(&c);
    }
    return c;
}

void BareLibpqSelect1(benchmark::State& state)
{
    PGconn* conn = connection().raw();
    for (auto _ : state) {
        // No parameters are bound and the last 0 asks for text results. libpq hands each result
        // over to its caller, so PQclear belongs inside the loop.
        PGresult* r = PQexecParams(conn, "select 1", 0, nullptr, nullptr, nullptr, nullptr, 0);
        benchmark::DoNotOptimize(PQgetvalue(r, 0, 0));
        PQclear(r);
    }
}

void ExecutaConsultaSQLSelect(benchmark::State& state)
{
    qvx::Query q(connection());
    for (auto _ : state) {
        qvx::ExecutaConsultaSQL(q, QStringLiteral("select :n::integer as n"), {{QStringLiteral("n"), 1}});
        benchmark::DoNotOptimize(q.fieldByName(QStringLiteral("n")).asInteger());
    }
}

void BuscaCampoSelect(benchmark::State& state)
{
    // Called only to have the main connection open and registered.
    connection();
    for (auto _ : state) {
        int n = 0;
        qvx::BuscaCampo(n, QStringLiteral("select :n::integer"), {}, false, {{QStringLiteral("n"), 1}});
        benchmark::DoNotOptimize(n);
    }
}

BENCHMARK(BareLibpqSelect1);
BENCHMARK(ExecutaConsultaSQLSelect);
BENCHMARK(BuscaCampoSelect);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
