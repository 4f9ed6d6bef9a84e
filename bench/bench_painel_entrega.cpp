// The delivery board's refresh at 100, 500 and 1,000 open orders: the board's rows read alone
// (client CPU per order), and the window's whole refresh (statement, counts, grid) with nothing
// changed, with one order in ten changed and with every row changed (a minute gone by on all
// of them) before each. Client CPU per refresh and per order (this thread's CPU time: the
// server's is not in it), the server wait, the round trips and the cells the refresh set.
// Run against a database loaded from db/: QVX_TEST_PGHOST / QVX_TEST_PGPORT / QVX_BENCH_DB.
// It uses company and user 9005, which it creates, fills and removes at the end; the
// terminal's settings go to a temporary folder.
#include <QAbstractItemModel>
#include <QApplication>
#include <QTableWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

#include "bancada.h"
#include "conexao_bench.h"
#include "platform/environment.h"
#include "restaurant/entrega/frm_controle_delivery.h"
#include "restaurant/entrega/painel_entrega.h"
#include "relogio_bench.h"
#include "shell/rec_proj.h"

namespace {

constexpr int kEmpresa = 9005;
int pedidosCarregados = 0;

qvx::db::Connection& connection() { return qvx::bench::conexaoBench(); }

void limpa()
{
    connection().execScript(QStringLiteral("delete from venda where emp_001 = %1;"
                                           "delete from clientes where emp_001 = %1;"
                                           "delete from caixa where id_empresa = %1;"
                                           "delete from usuarios where usu_001 = %1;")
                                .arg(kEmpresa));
    pedidosCarregados = 0;
}

// `pedidos` open delivery orders (six in ten in the kitchen, three on the road, one
// scheduled), each of its own customer, beside a year of closed ones.
void prepara(int pedidos)
{
    if (pedidosCarregados == pedidos)
        return;
    limpa();
    connection().execScript(
        QStringLiteral(
            "insert into empresas (emp_001, emp_002) values (%1, 'Bancada') on conflict do nothing;"
            "insert into usuarios (usu_001, usu_002, b_acesso_venda_delivery, sit_001) values (%1, 'BANCADA', true, 4);"
            "insert into caixa (id_caixa, id_empresa, valor_inicial, id_usuario, id_situacao, terminal) "
            "  values (%1, %1, 0, %1, 4, 'BANCADA');"
            "insert into clientes (cli_001, emp_001, cli_002, cli_003, cli_012, cep_003, sit_001) "
            "  select 900000 + n, %1, 'CLIENTE DE ENTREGA ' || n, 'CLIENTE ' || n, '11 9' || lpad(n::text, 8, '0'), "
            "    'BAIRRO ' || n %% 40, 4 from generate_series(1, %2) n;"
            "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, cli_001, ven_004, ven_009, "
            "    b_taxa_entrega, data_saida, id_entregador, data_agendamento) "
            "  select 900000 + n, %1, 'D', case when n %% 10 < 6 then 8 when n %% 10 < 9 then 6 else 19 end, n, "
            "    900000 + n, localtimestamp - make_interval(mins => n %% 70), 30 + n %% 50, n %% 7 <> 0, "
            "    case when n %% 10 between 6 and 8 then localtimestamp - make_interval(mins => n %% 20) end, "
            "    case when n %% 10 between 6 and 8 then %1 end, "
            "    case when n %% 10 = 9 then current_date + 1 end "
            "  from generate_series(1, %2) n;"
            "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, cli_001, ven_004, ven_009) "
            "  select 900000 + %2 + n, %1, 'D', 1, %2 + n, 900001 + n %% %2, localtimestamp - make_interval(hours => n), 40 "
            "  from generate_series(1, 20000) n;"
            "analyze venda; analyze clientes;")
            .arg(kEmpresa)
            .arg(pedidos)
            .replace(QStringLiteral("%%"), QStringLiteral("%")));
    pedidosCarregados = pedidos;
}

void LeituraDoPainel(benchmark::State& state)
{
    prepara(int(state.range(0)));
    int64_t vezes = 0;
    double cpu = 0;
    qsizetype linhas = 0;
    for (auto _ : state) {
        const double antes = qvx::bench::cpuDaThreadMs();
        const QList<qvx::restaurante::LinhaPainelEntrega> l = qvx::restaurante::CarregaPainelEntrega();
        cpu += qvx::bench::cpuDaThreadMs() - antes;
        benchmark::DoNotOptimize(l.data());
        linhas = l.size();
        ++vezes;
    }
    state.counters["pedidos"] = double(linhas);
    state.counters["cpu_cliente_us_por_pedido"] = cpu * 1e3 / double(vezes) / double(std::max<qsizetype>(1, linhas));
}

// The window's refresh (range 1: 0 nothing changed, 1 one order in ten changed, 2 every row).
void AtualizacaoDoPainel(benchmark::State& state)
{
    const int pedidos = int(state.range(0));
    const int64_t mudanca = state.range(1);
    prepara(pedidos);
    std::unique_ptr<qvx::restaurante::TfrmControleDelivery> t(qvx::restaurante::TfrmControleDelivery::Create(nullptr));
    if (!t) {
        state.SkipWithError("o painel de delivery não abriu");
        return;
    }
    t->tmAtualiza.stop();
    t->resize(1000, 700);
    t->show();
    QApplication::processEvents();
    int64_t celulas = 0;
    QObject::connect(t->grVendas->model(), &QAbstractItemModel::dataChanged, t.get(),
                     [&](const QModelIndex& de, const QModelIndex& ate) {
                         celulas += (ate.row() - de.row() + 1) * (ate.column() - de.column() + 1);
                     });
    quint64 idas = 0;
    int64_t vezes = 0;
    double cpu = 0;
    std::chrono::nanoseconds espera{0};
    for (auto _ : state) {
        if (mudanca) {
            state.PauseTiming();
            connection().exec(mudanca == 1 ? QStringLiteral("update venda set ven_009 = ven_009 + 1 where emp_001 = :emp "
                                                            "and sit_001 <> 1 and ven_001 % 10 = :resto")
                                           : QStringLiteral("update venda set ven_004 = ven_004 - interval '1 minute' "
                                                            "where emp_001 = :emp and sit_001 <> 1 and :resto >= 0"),
                              {{QStringLiteral("emp"), kEmpresa}, {QStringLiteral("resto"), int(vezes % 10)}});
            state.ResumeTiming();
        }
        const quint64 idasAntes = connection().roundTrips();
        const auto esperaAntes = connection().waitTime();
        const double cpuAntes = qvx::bench::cpuDaThreadMs();
        t->Atualiza();
        QApplication::processEvents();
        cpu += qvx::bench::cpuDaThreadMs() - cpuAntes;
        idas += connection().roundTrips() - idasAntes;
        espera += connection().waitTime() - esperaAntes;
        ++vezes;
    }
    const double linhas = double(std::max(1, t->grVendas->rowCount()));
    state.counters["linhas_mostradas"] = linhas;
    state.counters["cpu_cliente_ms"] = cpu / double(vezes);
    state.counters["cpu_cliente_us_por_pedido"] = cpu * 1e3 / double(vezes) / double(pedidos);
    state.counters["espera_servidor_ms"] = double(espera.count()) / 1e6 / double(vezes);
    state.counters["idas_por_atualizacao"] = double(idas) / double(vezes);
    state.counters["celulas_por_atualizacao"] = double(celulas) / double(vezes);
}

BENCHMARK(LeituraDoPainel)
    ->Arg(100)
    ->Arg(500)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(qvx::bench::vezes(30))
    ->UseRealTime();
BENCHMARK(AtualizacaoDoPainel)
    ->ArgsProduct({{100, 500, 1000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(qvx::bench::vezes(20))
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir terminal;
    qvx::environment::setBaseFolder(terminal.path());
    qvx::environment::setComputerName(QStringLiteral("BANCADA"));
    connection();
    limpa();
    qvx::RecProj.iEmp = kEmpresa;
    qvx::RecProj.iUsuario = kEmpresa;
    qvx::RecProj.sUsuario = QStringLiteral("BANCADA");
    qvx::RecProj.iIDCaixa = kEmpresa;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    limpa();
    return 0;
}
