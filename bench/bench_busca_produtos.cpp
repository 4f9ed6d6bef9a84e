// Product lookups at 200 and 20,000 products of one company: the point of sale's code
// lookup (code without leading zeros) and the product list's searches, prefix and
// contains, on description and code, through the list's own query.
// Run against a database loaded from db/: QVX_TEST_PGHOST / QVX_TEST_PGPORT / QVX_BENCH_DB.
// It uses company 9001, which it creates, fills for each size and empties at the end.
#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include "registers/produtos/consulta_produto.h"
#include "conexao_bench.h"
#include "shell/db/connection.h"
#include "shell/rec_proj.h"

namespace {

constexpr int kEmpresa = 9001;

qvx::db::Connection& connection() { return qvx::bench::conexaoBench(); }

// The company's products, numbered 1..n, with barcodes of 13 digits starting with 789.
void products(int n)
{
    static int current = -1;
    if (current == n)
        return;
    qvx::db::Connection& db = connection();
    db.execScript(QStringLiteral("insert into empresas (emp_001, emp_002) values (%1, 'Bancada') on conflict do nothing;"
                                 "delete from materiais where emp_001 = %1;"
                                 "insert into materiais (mat_001, emp_001, mat_004, mat_003) "
                                 "  select n, %1, '789' || translate(left(md5('codigo' || n), 10), 'abcdef', '123456'), "
                                 "         'PRODUTO ' || n || ' ' || md5(n::text) "
                                 "    from generate_series(1, %2) n;")
                      .arg(kEmpresa)
                      .arg(n));
    db.execScript(QStringLiteral("vacuum analyze materiais"));  // as autovacuum would after a load
    qvx::RecProj.iEmp = kEmpresa;
    current = n;
}

// The code of the product in the middle.
QString middleCode(int n)
{
    return connection()
        .exec(QStringLiteral("select mat_004 from materiais where emp_001 = :emp and mat_001 = :n"),
              {{QStringLiteral("emp"), kEmpresa}, {QStringLiteral("n"), n / 2}})
        .text(0, 0);
}

void CodigoNoCaixa(benchmark::State& state)
{
    products(int(state.range(0)));
    const qvx::db::Params params{{QStringLiteral("emp"), kEmpresa},
                                 {QStringLiteral("codigo"), middleCode(int(state.range(0)))}};
    for (auto _ : state) {
        const qvx::db::Result r = connection().exec(
            QStringLiteral("select m.mat_001, m.mat_003, m.mat_008 from materiais m "
                           " where m.emp_001 = :emp and trim(leading '0' from m.mat_004) = :codigo"),
            params);
        benchmark::DoNotOptimize(r.rowCount());
    }
}

void Lista(benchmark::State& state, qvx::cadastros::CampoBuscaProduto campo, bool parcial)
{
    const int n = int(state.range(0));
    products(n);
    // Descriptions: about ten rows at either size, those whose number starts with the first
    // digits of n / 2. Codes: part of the middle product's code.
    const QString numero = QString::number(n / 2).left(QString::number(n).size() - 1);
    const QString texto = campo == qvx::cadastros::CampoBuscaProduto::Codigo ? (parcial ? middleCode(n).mid(4, 5)
                                                                             : middleCode(n).left(8))
                          : parcial ? numero + QLatin1Char(' ')
                                    : QStringLiteral("produto ") + numero;
    const qvx::cadastros::FiltroProdutos filtro = qvx::cadastros::filtroProdutos(campo, texto, parcial);
    int64_t rows = 0;
    for (auto _ : state) {
        const qvx::db::Result r = qvx::cadastros::ConsultaProdutos(filtro);
        rows = r.rowCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["linhas"] = double(rows);
}

BENCHMARK(CodigoNoCaixa)->Arg(200)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Lista, DescricaoComecando, qvx::cadastros::CampoBuscaProduto::Descricao, false)
    ->Arg(200)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Lista, DescricaoContendo, qvx::cadastros::CampoBuscaProduto::Descricao, true)
    ->Arg(200)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Lista, CodigoComecando, qvx::cadastros::CampoBuscaProduto::Codigo, false)
    ->Arg(200)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Lista, CodigoContendo, qvx::cadastros::CampoBuscaProduto::Codigo, true)
    ->Arg(200)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    connection().execScript(QStringLiteral("delete from materiais where emp_001 = %1;").arg(kEmpresa));
    return 0;
}
