// Reports 0 and 1 and the customer history over a mid-size shop's year: 20 000 products and
// 10 000 or 100 000 sale items (ten a sale, each sale moved in one session), the statements
// as the report hub runs them (their own transaction, no JIT, the reports' sort memory).
// Each report's time is its query's, and the longest pause of the window's thread is that
// same time: the hub reads the rows on the window's thread.
// Run against a database loaded from db/: QVX_TEST_PGHOST / QVX_TEST_PGPORT / QVX_BENCH_DB.
// It uses company 9005, which it creates and fills for each size and removes at the end.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <functional>

#include "backoffice/relatorios/relatorios_clientes.h"
#include "backoffice/relatorios/relatorios_vendas.h"
#include "conexao_bench.h"
#include "shell/rec_proj.h"

namespace {

constexpr int kEmpresa = 9005;
int preparado = 0;

qvx::db::Connection& connection() { return qvx::bench::conexaoBench(); }

void limpa()
{
    connection().execScript(QStringLiteral("delete from caixaitem where id_empresa = %1;"
                                           "delete from caixa where id_empresa = %1;"
                                           "delete from vendaitem where emp_001 = %1;"
                                           "delete from venda where emp_001 = %1;"
                                           "delete from clientes where emp_001 = %1;"
                                           "delete from materiais where emp_001 = %1;"
                                           "delete from categoria where emp_001 = %1;")
                                .arg(kEmpresa));
}

void prepara(int itens)
{
    if (preparado == itens)
        return;
    limpa();
    const int vendas = itens / 10;
    connection().execScript(
        QStringLiteral(
            "insert into empresas (emp_001, emp_002) values (%1, 'Bancada do ano') on conflict do nothing;"
            "insert into categoria (cat_001, emp_001, cat_002) values (1, %1, 'BEBIDAS'), (2, %1, 'PRATOS');"
            "insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, mat_012, cat_001, sit_001)"
            "  select n, %1, 'PRODUTO ' || n, lpad(n::text, 6, '0'), 5 + n % 40, 2 + n % 20, 1 + n % 2, 4"
            "    from generate_series(1, 20000) n;"
            "insert into clientes (cli_001, emp_001, cli_002) select n, %1, 'CLIENTE ' || n from generate_series(1, 2000) n;"
            "insert into caixa (id_caixa, id_empresa, id_situacao) values (1, %1, 4);"
            "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_004, cli_001, ven_009, ven_008, ven_031)"
            "  select n, %1, 'B', 1, timestamp '2025-01-01 08:00' + n * (interval '525000 minutes' / %2), 1 + n % 2000,"
            "         100, n % 3, n % 2"
            "    from generate_series(1, %2) n;"
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001)"
            "  select %1, 1 + (n - 1) / 10, 1 + (n - 1) % 10, 1 + (n * 7919) % 20000, 1 + n % 3, 10, 10 * (1 + n % 3), 4"
            "    from generate_series(1, %3) n;"
            "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, id_venda)"
            "  select 1, %1, n, 'E', 100, n from generate_series(1, %2) n;"
            "analyze materiais; analyze venda; analyze vendaitem; analyze caixaitem; analyze clientes;")
            .arg(kEmpresa)
            .arg(vendas)
            .arg(itens));
    preparado = itens;
}

void mede(benchmark::State& state, const std::function<qvx::db::Result()>& consulta)
{
    prepara(static_cast<int>(state.range(0)));
    qvx::RecProj.iEmp = kEmpresa;
    double maior = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const qvx::db::Result r = consulta();
        benchmark::DoNotOptimize(r.rowCount());
        maior = std::max(maior, t.nsecsElapsed() / 1e6);
        state.counters["linhas"] = r.rowCount();
    }
    state.counters["pausa_maior_ms"] = maior;
}

qvx::backoffice::FiltroRelatorioVendas ano()
{
    qvx::backoffice::FiltroRelatorioVendas f;
    f.inicio = QDate(2025, 1, 1);
    f.fim = QDate(2025, 12, 31);
    return f;
}

void BM_ProdutosVendidos(benchmark::State& state)
{
    mede(state, [] { return qvx::backoffice::ConsultaRelatorioVendas(0, ano()); });
}
void BM_ProdutosPorData(benchmark::State& state)
{
    mede(state, [] { return qvx::backoffice::ConsultaRelatorioVendas(1, ano()); });
}
void BM_HistoricoClientes(benchmark::State& state)
{
    mede(state, [] {
        qvx::backoffice::FiltroHistoricoVendas f;
        f.inicio = QDate(2025, 1, 1);
        f.fim = QDate(2025, 12, 31);
        return qvx::backoffice::ConsultaHistoricoVendas(f);
    });
}

BENCHMARK(BM_ProdutosVendidos)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ProdutosPorData)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_HistoricoClientes)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    qvx::bench::conexaoBench();
    benchmark::RunSpecifiedBenchmarks();
    limpa();
    connection().exec(QStringLiteral("delete from empresas where emp_001 = :e"), {{QStringLiteral("e"), kEmpresa}});
    benchmark::Shutdown();
    return 0;
}
