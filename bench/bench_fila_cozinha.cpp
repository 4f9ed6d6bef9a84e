// The kitchen print queue: tickets per second through a whole pass (claim, build, send,
// mark) of 500 orders of 5 items to the loopback TCP printer, with the statements sent to
// the server per ticket; beside it, the same ticket's bytes sent to the same printer alone
// and as many bare round trips to the server as the pass spent.
// Run against a database loaded from db/: QVX_TEST_PGHOST / QVX_TEST_PGPORT / QVX_BENCH_DB.
// It uses company 9003, which it creates, fills for each run and removes at the end; the
// terminal's settings and the profile go to a temporary folder.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "bancada.h"
#include "conexao_bench.h"
#include "platform/environment.h"
#include "restaurant/cozinha/fila_cozinha.h"
#include "shell/printing/impressora_pos.h"
#include "shell/printing/locais_impressao.h"
#include "shell/printing/perfil_impressora.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "support/impressora_loopback.h"

namespace {

constexpr int kEmpresa = 9003;
constexpr int kPedidos = 500;
constexpr int kItens = 5;

qvx::db::Connection& connection() { return qvx::bench::conexaoBench(); }
double idasPorTicket = 0;

void limpa()
{
    connection().execScript(QStringLiteral("delete from vendaitem where emp_001 = %1;"
                                           "delete from venda where emp_001 = %1;"
                                           "delete from materiais where emp_001 = %1;")
                                .arg(kEmpresa));
}

void prepara()
{
    limpa();
    connection().execScript(
        QStringLiteral("insert into empresas (emp_001, emp_002) values (%1, 'Bancada') on conflict do nothing;"
                       "insert into materiais (mat_001, emp_001, mat_003, mat_008, sit_001) "
                       "  select n, %1, 'PRATO DA CASA ' || n, 10, 4 from generate_series(1, %3) n;"
                       "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, ven_026) "
                       "  select n, %1, 'C', 8, n, n from generate_series(1, %2) n;"
                       "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_013, "
                       "  quantidade_impressao, ite_011, ite_006) "
                       "  select %1, v, i, i, 1, 2, 1, 'S', case when i = 1 then 'SEM CEBOLA' end "
                       "    from generate_series(1, %2) v, generate_series(1, %3) i;"
                       "analyze vendaitem;")
            .arg(kEmpresa)
            .arg(kPedidos)
            .arg(kItens));
}

void FilaDeProducao(benchmark::State& state)
{
    qvx::restaurante::FilaCozinha fila(connection());
    const qvx::restaurante::ConfigFilaCozinha config = qvx::restaurante::LerConfigFilaCozinha();
    quint64 idas = 0;
    int64_t tickets = 0;
    std::chrono::nanoseconds esperaServidor{0};
    for (auto _ : state) {
        state.PauseTiming();
        prepara();
        state.ResumeTiming();
        const quint64 antes = connection().roundTrips();
        const auto espera = connection().waitTime();
        fila.ImprimePedidoProducao(config);
        idas += connection().roundTrips() - antes;
        esperaServidor += connection().waitTime() - espera;
        tickets += kPedidos;
    }
    state.counters["tickets_por_s"] = benchmark::Counter(double(tickets), benchmark::Counter::kIsRate);
    idasPorTicket = double(idas) / double(tickets);
    state.counters["espera_servidor_ms_por_ticket"] = double(esperaServidor.count()) / 1e6 / double(tickets);
    state.counters["idas_por_ticket"] = idasPorTicket;
}

// The bytes of one ticket, sent kPedidos times to the same printer on the same profile.
void SomenteEnvio(benchmark::State& state)
{
    qvx::restaurante::TicketCozinha t;
    t.mesa_delivery = QStringLiteral("COMANDA 1");
    t.tipo_venda = QStringLiteral("C");
    t.nro_venda = 1;
    for (int i = 1; i <= kItens; ++i)
        t.itens.append({i, QStringLiteral("PRATO DA CASA %1").arg(i), QStringLiteral("1,000"), 0, {},
                        i == 1 ? QStringList{QStringLiteral("OBS.: SEM CEBOLA")} : QStringList{}});
    const QString texto = qvx::restaurante::MontaTicketCozinha(t, {48, false, false, QStringLiteral("16/12/2026 19:05")});
    qvx::TQvxPosPrinter printer;
    if (!qvx::CarregaImpressoraPOS(printer, QStringLiteral("COZINHA")).isEmpty()) {
        state.SkipWithError("perfil da cozinha");
        return;
    }
    int64_t tickets = 0;
    for (auto _ : state) {
        for (int i = 0; i < kPedidos; ++i)
            printer.Imprimir(texto, false, true, true, 1);
        tickets += kPedidos;
    }
    state.counters["tickets_por_s"] = benchmark::Counter(double(tickets), benchmark::Counter::kIsRate);
}

// As many bare round trips to the server as the pass spent on its tickets.
void IdasSimples(benchmark::State& state)
{
    const int idas = int(idasPorTicket * kPedidos + 0.5);
    int64_t tickets = 0;
    for (auto _ : state) {
        for (int i = 0; i < idas; ++i)
            connection().exec(QStringLiteral("select 1"));
        tickets += kPedidos;
    }
    state.counters["idas"] = idas;
    state.counters["tickets_por_s"] = benchmark::Counter(double(tickets), benchmark::Counter::kIsRate);
}

BENCHMARK(FilaDeProducao)->Unit(benchmark::kMillisecond)->Iterations(qvx::bench::vezes(5))->UseRealTime();
BENCHMARK(SomenteEnvio)->Unit(benchmark::kMillisecond)->Iterations(qvx::bench::vezes(5))->UseRealTime();
BENCHMARK(IdasSimples)->Unit(benchmark::kMillisecond)->Iterations(qvx::bench::vezes(5))->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir terminal;
    qvx::environment::setBaseFolder(terminal.path());
    qvx::environment::setComputerName(QStringLiteral("BANCADA"));
    qvx::test::ImpressoraLoopback loopback;
    connection();
    qvx::RecProj.iEmp = kEmpresa;
    QDir(terminal.path()).mkpath(QStringLiteral("CONF"));
    qvx::GravaIntegerConfig(QStringLiteral("CXMODOIMPCOZINHA"), 1, qvx::settings::caminhoConfiguracaoTerminal());
    qvx::PerfilImpressora p;
    p.MODELO = 1;  // ESC/POS Epson
    p.PORTA = QString::fromStdString(loopback.nomePorta());
    p.COLUNAS = 48;
    p.TRADUZIRTAGS = true;
    qvx::GravaPerfilImpressora(qvx::CaminhoPerfilImpressora(QStringLiteral("COZINHA")), p);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    limpa();
    return 0;
}
