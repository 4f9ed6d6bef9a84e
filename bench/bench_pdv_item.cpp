// One scan at the point of sale, from the code typed to the item line in the grid, on a
// sale holding 10 items, with 200 and with 20,000 products: wall time and the statements
// sent to the server (round trips), beside three bare round trips.
// Run against a database loaded from db/: QVX_TEST_PGHOST / QVX_TEST_PGPORT / QVX_BENCH_DB.
// It uses company 9002 and user 9002, which it creates, fills for each size and removes at
// the end; the terminal's settings go to a temporary folder.
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

#include "platform/environment.h"
#include "sales/pdv/frm_pdv.h"
#include "conexao_bench.h"
#include "shell/db/connection.h"
#include "shell/rec_proj.h"

namespace {

constexpr int kEmpresa = 9002;

qvx::db::Connection& connection() { return qvx::bench::conexaoBench(); }

void limpa()
{
    connection().execScript(QStringLiteral("delete from vendaitem where emp_001 = %1;"
                                           "delete from venda where emp_001 = %1;"
                                           "delete from materiais where emp_001 = %1;"
                                           "delete from unidades where emp_001 = %1;"
                                           "delete from desc_tamanho_material where id_empresa = %1;"
                                           "delete from usuarios where usu_001 = %1;")
                                .arg(kEmpresa));
}

// The company's products numbered 1..n with 13-digit codes, and the cashier.
void produtos(int n)
{
    limpa();
    connection().execScript(
        QStringLiteral("insert into empresas (emp_001, emp_002) values (%1, 'Bancada') on conflict do nothing;"
                       "insert into usuarios (usu_001, usu_002, usu_003, b_acesso_venda_pdv) "
                       "  values (%1, 'CAIXA BANCADA', 'bancada', true);"
                       "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, %1, 'UNIDADE', 'UN');"
                       "insert into desc_tamanho_material (id_empresa) values (%1);"
                       "insert into materiais (mat_001, emp_001, mat_004, mat_003, mat_008, uni_001, sit_001) "
                       "  select n, %1, '789' || lpad(n::text, 10, '0'), 'PRODUTO ' || n, 1 + n % 50, 1, 4 "
                       "    from generate_series(1, %2) n;")
            .arg(kEmpresa)
            .arg(n));
    connection().execScript(QStringLiteral("vacuum analyze materiais"));
    qvx::RecProj.iEmp = kEmpresa;
    qvx::RecProj.iUsuario = kEmpresa;
    qvx::RecProj.iIDCaixa = 1;
}

void Leitura(benchmark::State& state)
{
    const int n = int(state.range(0));
    produtos(n);
    std::unique_ptr<qvx::pdv::TfrmPDV> pdv(qvx::pdv::TfrmPDV::Create(nullptr));
    for (int i = 1; i <= 10; ++i) {
        pdv->edCodigo->setText(QStringLiteral("789%1").arg(i, 10, 10, QLatin1Char('0')));
        pdv->EntraCodigo();
    }
    const QString codigo = QStringLiteral("789%1").arg(n / 2, 10, 10, QLatin1Char('0'));
    const QString removeItem = QStringLiteral("delete from vendaitem where emp_001 = %1 and ven_001 = %2 and ite_001 > 10")
                                   .arg(kEmpresa)
                                   .arg(pdv->id_venda());
    quint64 idas = 0;
    int64_t leituras = 0;
    for (auto _ : state) {
        const quint64 antes = connection().roundTrips();
        pdv->edCodigo->setText(codigo);
        pdv->EntraCodigo();
        idas += connection().roundTrips() - antes;
        ++leituras;
        state.PauseTiming();
        connection().execScript(removeItem);
        state.ResumeTiming();
    }
    state.counters["idas_ao_servidor"] = double(idas) / double(leituras);
    pdv->edCodigo->clear();
    connection().execScript(QStringLiteral("delete from vendaitem where emp_001 = %1; delete from venda where emp_001 = %1;")
                                .arg(kEmpresa));
}

BENCHMARK(Leitura)->Arg(200)->Arg(20000)->Unit(benchmark::kMicrosecond);

// The anchor: as many bare round trips as a scan takes, on the same connection and run.
void TresIdasVazias(benchmark::State& state)
{
    for (auto _ : state)
        for (int i = 0; i < 3; ++i)
            connection().exec(QStringLiteral("select 1"));
}

BENCHMARK(TresIdasVazias)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir terminal;
    qvx::environment::setBaseFolder(terminal.path());
    qvx::environment::setComputerName(QStringLiteral("BANCADA"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    limpa();
    return 0;
}
