// Ten jobs on a network printer that keeps its side of the connection open and answers the
// real-time status request: ended by the wait for the printer's close (as the port did
// before) and ended by the printer's status answer. One iteration each; the figure is the
// wall time of the ten jobs.
#include <benchmark/benchmark.h>

#include "bancada.h"
#include "platform/escpos/porta_tcp.h"
#include "support/impressora_status.h"

namespace {

constexpr int kTrabalhos = 10;

void dezTrabalhos(benchmark::State& state, bool porStatus)
{
    qvx::test::ImpressoraStatus impressora;
    const QByteArray ticket = QByteArray("\x1b@") + QByteArray(600, 'X') + QByteArray("\n\x1dV\x01", 4);
    for (auto _ : state) {
        for (int i = 0; i < kTrabalhos; ++i) {
            qvx::escpos::PortaTcp porta(QStringLiteral("bench"), QStringLiteral("127.0.0.1"), impressora.porta());
            porta.confirmaPorStatus = porStatus;
            porta.abrir();
            porta.escrever(ticket);
            porta.concluirTrabalho();
        }
    }
}

void BM_DezTrabalhosAteOFechamento(benchmark::State& state) { dezTrabalhos(state, false); }
void BM_DezTrabalhosAteOStatus(benchmark::State& state) { dezTrabalhos(state, true); }

BENCHMARK(BM_DezTrabalhosAteOFechamento)
    ->Iterations(qvx::bench::vezes(1))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_DezTrabalhosAteOStatus)->Iterations(qvx::bench::vezes(1))->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
