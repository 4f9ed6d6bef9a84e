// The touch insertion screen opened as a waiter meets it: created for a table, its first
// category touched (the product pads read) and its first product touched (its add-ons
// read), with 2,000 products in 50 categories and with 200 in 5; the statements sent to the
// server per opening, beside as many bare round trips.
// Run against a database loaded from db/: QVX_TEST_PGHOST / QVX_TEST_PGPORT / QVX_BENCH_DB.
// It uses company 9004, which it creates and fills for each size and removes at the end.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "bancada.h"
#include "conexao_bench.h"
#include "platform/environment.h"
#include "restaurant/toque/frm_venda_touch_insercao.h"
#include "shell/rec_proj.h"

namespace {

constexpr int kEmpresa = 9004;

qvx::db::Connection& connection() { return qvx::bench::conexaoBench(); }
double idasPorAbertura = 0;

void limpa()
{
    connection().execScript(QStringLiteral("delete from opicional_produto where empresa = %1;"
                                           "delete from opcional where id_empresa = %1;"
                                           "delete from venda where emp_001 = %1;"
                                           "delete from materiais where emp_001 = %1;"
                                           "delete from categoria where emp_001 = %1;"
                                           "delete from unidades where emp_001 = %1;"
                                           "delete from desc_tamanho_material where id_empresa = %1;")
                                .arg(kEmpresa));
}

// `produtos` products spread over `categorias` categories, each with three add-ons.
void prepara(int produtos, int categorias)
{
    limpa();
    connection().execScript(
        QStringLiteral(
            "insert into empresas (emp_001, emp_002) values (%1, 'Bancada') on conflict do nothing;"
            "insert into desc_tamanho_material (id_empresa, tamanho_p, tamanho_m, tamanho_g, tamanho_gg, "
            "  tamanho_extra) values (%1, 'Broto', 'Média', 'Grande', 'Gigante', 'Família');"
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, %1, 'UNIDADE', 'UN');"
            "insert into categoria (cat_001, emp_001, cat_002) select n, %1, 'CATEGORIA ' || n "
            "  from generate_series(1, %3) n;"
            "insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, cat_001, sit_001, uni_001) "
            "  select n, %1, 'PRODUTO ' || n, 'C' || n, 10 + n %% 7, 1 + n %% %3, 4, 1 from generate_series(1, %2) n;"
            "insert into opcional (descricao, valor, id_empresa, id_situacao) select 'OPCIONAL ' || n, n, %1, 4 "
            "  from generate_series(1, 3) n;"
            "insert into opicional_produto (cod, produto, opcional, empresa) "
            "  select 900000 + row_number() over (), m.mat_001, o.id_opcional, %1 "
            "    from materiais m, opcional o where m.emp_001 = %1 and o.id_empresa = %1;"
            "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, ven_026) values (1, %1, 'C', 8, 1, 1);"
            "analyze materiais; analyze categoria; analyze opicional_produto;")
            .arg(kEmpresa)
            .arg(produtos)
            .arg(categorias)
            .replace(QStringLiteral("%%"), QStringLiteral("%")));
}

void AberturaInsercao(benchmark::State& state)
{
    prepara(int(state.range(0)), int(state.range(1)));
    quint64 idas = 0;
    int64_t aberturas = 0;
    size_t opcionais = 0;
    for (auto _ : state) {
        const quint64 antes = connection().roundTrips();
        std::unique_ptr<qvx::restaurante::TfrmVendaTouchInsercao> tela(
            qvx::restaurante::TfrmVendaTouchInsercao::Create(nullptr, 1, 0));
        tela->TocaCategoria(0);
        opcionais += size_t(tela->opcionaisProduto().size());
        idas += connection().roundTrips() - antes;
        ++aberturas;
    }
    if (opcionais == 0)
        state.SkipWithError("nenhum opcional lido");
    idasPorAbertura = double(idas) / double(aberturas);
    state.counters["idas_por_abertura"] = idasPorAbertura;
}

// As many bare round trips as one opening spent.
void IdasSimples(benchmark::State& state)
{
    const int idas = int(idasPorAbertura + 0.5);
    for (auto _ : state)
        for (int i = 0; i < idas; ++i)
            connection().exec(QStringLiteral("select 1"));
    state.counters["idas"] = idas;
}

BENCHMARK(AberturaInsercao)
    ->Args({2000, 50})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(qvx::bench::vezes(20))
    ->UseRealTime();
BENCHMARK(IdasSimples)->Unit(benchmark::kMillisecond)->Iterations(qvx::bench::vezes(20))->UseRealTime();
BENCHMARK(AberturaInsercao)
    ->Args({200, 5})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(qvx::bench::vezes(20))
    ->UseRealTime();
BENCHMARK(IdasSimples)->Unit(benchmark::kMillisecond)->Iterations(qvx::bench::vezes(20))->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir terminal;
    qvx::environment::setBaseFolder(terminal.path());
    qvx::environment::setComputerName(QStringLiteral("BANCADA"));
    QDir(terminal.path()).mkpath(QStringLiteral("CONF"));
    connection();
    qvx::RecProj.iEmp = kEmpresa;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    limpa();
    return 0;
}
