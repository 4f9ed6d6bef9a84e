// The table screen's map refresh: 200 tables of which 150 hold an open sale and 50 tabs,
// 2,000 open items and some advance payments; one refresh reads the map and filters it to
// the mode. Beside it, one bare round trip to the same server, so the refresh reads
// against the network's own cost. Counters: round trips per refresh and the server wait.
// Run against a database loaded from db/: QVX_TEST_PGHOST / QVX_TEST_PGPORT / QVX_BENCH_DB.
// It uses company 9004, which it creates, fills once and removes at the end.
#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include "conexao_bench.h"
#include "restaurant/mesas/mapa_mesas.h"
#include "shell/rec_proj.h"

namespace {

constexpr int kEmpresa = 9004;
constexpr int kMesas = 200;
constexpr int kVendasMesa = 150;
constexpr int kComandas = 50;
constexpr int kItens = 2000;

qvx::db::Connection& connection() { return qvx::bench::conexaoBench(); }

void limpa()
{
    connection().execScript(QStringLiteral("delete from venda_pag_antecipado where id_empresa = %1;"
                                           "delete from vendaitem where emp_001 = %1;"
                                           "delete from venda where emp_001 = %1;"
                                           "delete from mesa where emp_001 = %1;"
                                           "delete from materiais where emp_001 = %1;")
                                .arg(kEmpresa));
}

void prepara()
{
    limpa();
    const int vendas = kVendasMesa + kComandas;
    connection().execScript(
        QStringLiteral(
            "insert into empresas (emp_001, emp_002) values (%1, 'Bancada') on conflict do nothing;"
            "insert into materiais (mat_001, emp_001, mat_003, mat_008, sit_001) "
            "  select n, %1, 'PRATO ' || n, 10, 4 from generate_series(1, 20) n;"
            "insert into mesa (mes_001, emp_001, mes_002, mes_003, sit_001) "
            "  select n, %1, 'MESA ' || n, n, case when n > %2 + 40 then 19 else 4 end "
            "  from generate_series(1, %3) n;"
            "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, ven_025, ven_026, ven_009, ven_015) "
            "  select n, %1, case when n <= %2 then 'M' else 'C' end, case when n %% 10 = 0 then 21 else 8 end, n, "
            "    case when n <= %2 then n end, case when n > %2 then n end, 100, 0 from generate_series(1, %4) n;"
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) "
            "  select %1, 1 + (n - 1) %% %4, n, 1 + n %% 20, 1, 10, 10, 4 from generate_series(1, %5) n;"
            "insert into venda_pag_antecipado (id_venda, id_empresa, valor, id_situacao) "
            "  select n, %1, 10, 4 from generate_series(1, %4, 7) n;"
            "analyze mesa; analyze venda; analyze vendaitem; analyze venda_pag_antecipado;")
            .arg(kEmpresa)
            .arg(kVendasMesa)
            .arg(kMesas)
            .arg(vendas)
            .arg(kItens)
            .replace(QStringLiteral("%%"), QStringLiteral("%")));
}

void AtualizacaoDoMapa(benchmark::State& state)
{
    quint64 idas = 0;
    int64_t vezes = 0;
    size_t linhas = 0;
    std::chrono::nanoseconds espera{0};
    for (auto _ : state) {
        const quint64 antes = connection().roundTrips();
        const auto esperaAntes = connection().waitTime();
        const std::vector<qvx::restaurante::LinhaMapa> mapa = qvx::restaurante::CarregaMapa(connection());
        const std::vector<qvx::restaurante::LinhaMapa> mesas = qvx::restaurante::FiltraMapa(mapa, QStringLiteral("M"));
        benchmark::DoNotOptimize(mesas.data());
        linhas = mapa.size();
        idas += connection().roundTrips() - antes;
        espera += connection().waitTime() - esperaAntes;
        ++vezes;
    }
    state.counters["idas_por_atualizacao"] = double(idas) / double(vezes);
    state.counters["espera_servidor_ms"] = double(espera.count()) / 1e6 / double(vezes);
    state.counters["linhas"] = double(linhas);
}

void IdaSimples(benchmark::State& state)
{
    for (auto _ : state)
        connection().exec(QStringLiteral("select 1"));
}

BENCHMARK(AtualizacaoDoMapa)->Unit(benchmark::kMillisecond)->Iterations(50)->UseRealTime();
BENCHMARK(IdaSimples)->Unit(benchmark::kMillisecond)->Iterations(50)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    connection();
    qvx::RecProj.iEmp = kEmpresa;
    prepara();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    limpa();
    return 0;
}
