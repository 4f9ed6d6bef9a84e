// The table screen's map refresh at 100 and 1,000 open tables (and a tab for every four
// tables, 10 items a sale, a year of closed sales beside them, an advance on one sale in seven):
// the map's statement read and filtered alone, and the screen's whole refresh (statement,
// panels, layout) with nothing changed and with one sale in ten changed since the last one.
// Client CPU per refresh and per table (this thread's CPU time: the server's is not in it),
// the server wait, the round trips, and, on the screen, how many panels were created and how
// many panel moves the refresh caused. Beside them, one bare round trip to the same server.
// Run against a database loaded from db/: QVX_TEST_PGHOST / QVX_TEST_PGPORT / QVX_BENCH_DB.
// It uses company and user 9004, which it creates, fills and removes at the end; the
// terminal's settings go to a temporary folder.
#include <QApplication>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

#include "bancada.h"
#include "conexao_bench.h"
#include "platform/environment.h"
#include "restaurant/mesas/frm_controle_mesa.h"
#include "restaurant/mesas/mapa_mesas.h"
#include "relogio_bench.h"
#include "shell/rec_proj.h"

namespace {

constexpr int kEmpresa = 9004;
constexpr int kItensPorVenda = 10;
constexpr int kVendasFechadas = 20000;
int mesasCarregadas = 0;

qvx::db::Connection& connection() { return qvx::bench::conexaoBench(); }

void limpa()
{
    connection().execScript(QStringLiteral("delete from venda_pag_antecipado where id_empresa = %1;"
                                           "delete from vendaitem where emp_001 = %1;"
                                           "delete from venda where emp_001 = %1;"
                                           "delete from mesa where emp_001 = %1;"
                                           "delete from materiais where emp_001 = %1;"
                                           "delete from usuarios where usu_001 = %1;")
                                .arg(kEmpresa));
    mesasCarregadas = 0;
}

// `mesas` tables, each with an open sale (one in ten asking for the bill), a tab for every
// four tables, and the closed sales of a year.
void prepara(int mesas)
{
    if (mesasCarregadas == mesas)
        return;
    limpa();
    const int vendasMesa = mesas;
    const int vendas = vendasMesa + mesas / 4;
    connection().execScript(
        QStringLiteral(
            "insert into empresas (emp_001, emp_002) values (%1, 'Bancada') on conflict do nothing;"
            "insert into usuarios (usu_001, usu_002, b_acesso_venda_mesa, b_acesso_venda_comanda, sit_001) "
            "  values (%1, 'BANCADA', true, true, 4);"
            "insert into materiais (mat_001, emp_001, mat_003, mat_008, sit_001) "
            "  select n, %1, 'PRATO ' || n, 10, 4 from generate_series(1, 20) n;"
            "insert into mesa (mes_001, emp_001, mes_002, mes_003, sit_001) "
            "  select n, %1, 'MESA ' || n, n, 4 from generate_series(1, %3) n;"
            "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, ven_025, ven_026, ven_009, ven_015) "
            "  select n, %1, case when n <= %2 then 'M' else 'C' end, case when n %% 10 = 0 then 21 else 8 end, n, "
            "    case when n <= %2 then n end, case when n > %2 then n end, 100, 0 from generate_series(1, %4) n;"
            "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, ven_025, ven_026, ven_009, ven_015) "
            "  select n, %1, case when n %% 4 = 0 then 'C' else 'M' end, 1, n, 1 + n %% %3, n %% 500, 80, 0 "
            "    from generate_series(%4 + 1, %4 + %6) n;"
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) "
            "  select %1, v, i, 1 + (v + i) %% 20, 1, 10, 10, 4 from generate_series(1, %4) v, generate_series(1, %5) i;"
            "insert into venda_pag_antecipado (id_venda, id_empresa, valor, id_situacao) "
            "  select n, %1, 10, 4 from generate_series(1, %4 + %6, 7) n;"
            "analyze mesa; analyze venda; analyze vendaitem; analyze venda_pag_antecipado;")
            .arg(kEmpresa)
            .arg(vendasMesa)
            .arg(mesas)
            .arg(vendas)
            .arg(kItensPorVenda)
            .arg(kVendasFechadas)
            .replace(QStringLiteral("%%"), QStringLiteral("%")));
    mesasCarregadas = mesas;
}

void AtualizacaoDoMapa(benchmark::State& state)
{
    prepara(int(state.range(0)));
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

// Counts the moves the panels receive.
class ContaMovimentosBench : public QObject {
public:
    int movimentos = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Move)
            ++movimentos;
        return false;
    }
};

QSet<QPushButton*> paineisDaTela(const qvx::restaurante::TfrmControleMesa& t)
{
    QSet<QPushButton*> p;
    for (QPushButton* b : t.findChildren<QPushButton*>())
        if (b->objectName().startsWith(QStringLiteral("pnMesa")) && !b->isHidden())
            p.insert(b);
    return p;
}

// The screen's refresh (range 1: 0 nothing changed, 1 one sale in ten changed before each).
void AtualizacaoDaTela(benchmark::State& state)
{
    const int mesas = int(state.range(0));
    const bool mudando = state.range(1) != 0;
    prepara(mesas);
    std::unique_ptr<qvx::restaurante::TfrmControleMesa> t(
        qvx::restaurante::TfrmControleMesa::Create(nullptr, QStringLiteral("M")));
    if (!t) {
        state.SkipWithError("a tela de mesas não abriu");
        return;
    }
    t->resize(1000, 720);
    t->show();
    QApplication::processEvents();
    const QSet<QPushButton*> antes = paineisDaTela(*t);
    ContaMovimentosBench movimentos;
    for (QPushButton* b : antes)
        b->installEventFilter(&movimentos);
    quint64 idas = 0;
    int64_t vezes = 0;
    double cpu = 0;
    std::chrono::nanoseconds espera{0};
    for (auto _ : state) {
        if (mudando) {
            state.PauseTiming();
            connection().exec(QStringLiteral("update venda set ven_009 = ven_009 + 1 where emp_001 = :emp "
                                             "and ven_001 <= :vendas and ven_001 % 10 = :resto"),
                              {{QStringLiteral("emp"), kEmpresa},
                               {QStringLiteral("vendas"), mesas},
                               {QStringLiteral("resto"), int(vezes % 10)}});
            state.ResumeTiming();
        }
        const quint64 idasAntes = connection().roundTrips();
        const auto esperaAntes = connection().waitTime();
        const double cpuAntes = qvx::bench::cpuDaThreadMs();
        t->AtualizaMapa();
        QApplication::processEvents();
        cpu += qvx::bench::cpuDaThreadMs() - cpuAntes;
        idas += connection().roundTrips() - idasAntes;
        espera += connection().waitTime() - esperaAntes;
        ++vezes;
    }
    const QSet<QPushButton*> depois = paineisDaTela(*t);
    state.counters["mesas"] = double(t->linhas().size());
    state.counters["cpu_cliente_ms"] = cpu / double(vezes);
    state.counters["cpu_cliente_us_por_mesa"] = cpu * 1e3 / double(vezes) / double(std::max<size_t>(1, t->linhas().size()));
    state.counters["espera_servidor_ms"] = double(espera.count()) / 1e6 / double(vezes);
    state.counters["idas_por_atualizacao"] = double(idas) / double(vezes);
    state.counters["paineis_criados"] = double((depois - antes).size());
    state.counters["paineis_perdidos"] = double((antes - depois).size());
    state.counters["movimentos"] = movimentos.movimentos;
}

void IdaSimples(benchmark::State& state)
{
    for (auto _ : state)
        connection().exec(QStringLiteral("select 1"));
}

BENCHMARK(AtualizacaoDoMapa)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(qvx::bench::vezes(50))
    ->UseRealTime();
BENCHMARK(AtualizacaoDaTela)
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Args({100, 1})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(qvx::bench::vezes(30))
    ->UseRealTime();
BENCHMARK(IdaSimples)->Unit(benchmark::kMillisecond)->Iterations(qvx::bench::vezes(50))->UseRealTime();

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
    qvx::RecProj.iEmp = kEmpresa;
    qvx::RecProj.iUsuario = kEmpresa;
    qvx::RecProj.sUsuario = QStringLiteral("BANCADA");
    qvx::RecProj.iIDCaixa = 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    limpa();
    return 0;
}
