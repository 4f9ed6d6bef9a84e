// A table's closing in cash without a fiscal document, as the closing screen runs it: the
// screen opened on the sale (its reads) and "Confirma" recorded (the checks, the closing, the
// cash lines, the sale closed). The statements each part sends and the server wait, beside
// as many bare round trips on the same connection in the same run.
// Run against a database loaded from db/: QVX_TEST_PGHOST / QVX_TEST_PGPORT / QVX_BENCH_DB.
// It uses company and user 9005 on cash session 1, which it creates and removes at the end;
// the terminal's settings go to a temporary folder.
#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

#include "bancada.h"
#include "conexao_bench.h"
#include "platform/environment.h"
#include "restaurant/fechamento/frm_controle_mesa_fechamento.h"
#include "restaurant/fechamento/gravacao_fechamento_mesa.h"
#include "sales/seletores/rota_fiscal.h"
#include "shell/rec_proj.h"

namespace {

using namespace qvx;

constexpr int kEmpresa = 9005;
constexpr int kItens = 8;
// FechamentoDeMesa writes this average and IdasNuasDoFechamento reads it. Run alone through a
// filter, the second finds 0 and sends nothing.
double idasPorFechamento = 0;

db::Connection& connection() { return bench::conexaoBench(); }

void limpa()
{
    // Detail rows go before the sales, cash session, products and user they belong to. The
    // empresas row is not in the list, so prepara has to cope with finding it there. The company's
    // number is also the user's, which is why the last delete uses %1 too.
    connection().execScript(QStringLiteral("delete from movimentoestoque where id_empresa = %1;"
                                           "delete from movimento_estoque_composicao where id_empresa = %1;"
                                           "delete from setor_estoque_material where id_empresa = %1;"
                                           "delete from creceber where id_empresa = %1;"
                                           "delete from caixaitem where id_empresa = %1;"
                                           "delete from encerravendaitem where emp_001 = %1;"
                                           "delete from encerravenda where emp_001 = %1;"
                                           "delete from vendaitem where emp_001 = %1;"
                                           "delete from venda where emp_001 = %1;"
                                           "delete from caixa where id_empresa = %1;"
                                           "delete from formapgto where emp_001 = %1;"
                                           "delete from mesa where emp_001 = %1;"
                                           "delete from materiais where emp_001 = %1;"
                                           "delete from usuarios where usu_001 = %1;")
                                .arg(kEmpresa));
}

void prepara()
{
    // Starts from empty tables, because the rows below have fixed keys that the remains of an
    // interrupted run would already hold.
    limpa();
    // The flag on empresas is set by a separate update since the insert does nothing when the
    // company exists. The products are numbered 1 to kItens, the same numbers novaVenda gives to
    // the items of each sale.
    connection().execScript(
        QStringLiteral("insert into empresas (emp_001, emp_002) values (%1, 'Bancada') on conflict do nothing;"
                       "update empresas set b_pdv_coletivo = true where emp_001 = %1;"
                       "insert into usuarios (usu_001, usu_002, sit_001) values (%1, 'BANCADA', 4);"
                       "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, b_fiado, b_devolucao) "
                       "  values (1, %1, 'DINHEIRO', 1, false, false), (2, %1, 'CARTAO', 3, false, false);"
                       "insert into caixa (id_caixa, id_empresa, valor_inicial, id_usuario, id_situacao, terminal) "
                       "  values (1, %1, 0, %1, 4, 'BANCADA');"
                       "insert into materiais (mat_001, emp_001, mat_003, mat_008, sit_001) "
                       "  select n, %1, 'PRATO ' || n, 10, 4 from generate_series(1, %2) n;"
                       "insert into mesa (mes_001, emp_001, mes_002, mes_003, sit_001) values (1, %1, 'MESA 1', 1, 4);")
            .arg(kEmpresa)
            .arg(kItens));
}

// A new open sale on the table, with its items: 8 x 10.00.
int novaVenda(int id)
{
    // The sale's total is computed here from the same constant as its items: 8 items of 1 x 10
    // give 80. A change to the price in one place needs the other, or total and items disagree.
    connection().execScript(
        QStringLiteral("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, ven_025, ven_009) "
                       "  values (%2, %1, 'M', 8, %2, 1, %3);"
                       "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) "
                       "  select %1, %2, n, n, 1, 10, 10, 4 from generate_series(1, %4) n;")
            .arg(kEmpresa)
            .arg(id)
            .arg(10 * kItens)
            .arg(kItens));
    return id;
}

void FechamentoDeMesa(benchmark::State& state)
{
    quint64 idasLeitura = 0, idasGravacao = 0;
    std::chrono::nanoseconds esperaLeitura{0}, esperaGravacao{0};
    int64_t vezes = 0;
    // Sale numbers count up from 1 because each closing needs a sale that is still open; a closed
    // one can't serve the next pass.
    int proxima = 1;
    for (auto _ : state) {
        // The new sale is inserted off the clock and before the counters are read below, so it
        // enters neither the time nor the round trips.
        state.PauseTiming();
        const int venda = novaVenda(proxima++);
        state.ResumeTiming();
        quint64 idas = connection().roundTrips();
        auto espera = connection().waitTime();
        // The screen stays alive for the whole pass, as the closing is filled from its record and
        // totals, and is destroyed when the pass ends.
        std::unique_ptr<restaurante::TfrmControleMesaFechamento> tela(
            restaurante::TfrmControleMesaFechamento::Cria(nullptr, venda, false));
        if (!tela) {
            // Returning here leaves idasPorFechamento as it was and sets no counters, so a failed
            // run shows no averages.
            state.SkipWithError("a tela de fechamento não abriu");
            return;
        }
        idasLeitura += connection().roundTrips() - idas;
        esperaLeitura += connection().waitTime() - espera;

        // The closing takes its sale data from what the screen has already loaded, so no reads are
        // repeated here.
        restaurante::FechamentoMesa f;
        f.id_venda = venda;
        f.nro_venda = tela->registro.nro_venda;
        f.tipo_venda = tela->registro.tipo_venda;
        f.id_caixa = tela->registro.id_caixa;
        f.valores = tela->cdsVendaMesa;
        f.itens = {tela->registro.nro_itens, tela->registro.total_itens};
        f.antecipados = QList<int>{};
        fechamento::ParcelasPagamentos p;
        // Form 1 is the DINHEIRO row made by prepara. The 100 is more than the sale's 80, so this
        // closing is not one of the exact amount.
        p.insereParcela(1, QStringLiteral("DINHEIRO"), 100, {}, true, false, false);
        f.parcelas = p.linhas();
        // Needs the payment line already in p, and has to come before the recording that receives
        // f.
        restaurante::CalculaValorPago(f.valores, p);
        f.rota = kRotaNaoFiscal;
        // Both marks are taken again, so whatever happened while f was being filled counts neither
        // as reading nor as recording.
        idas = connection().roundTrips();
        espera = connection().waitTime();
        // The emission is handed over as a callback for the recording to call. It captures venda
        // by reference, so it must not be kept beyond this pass.
        const restaurante::ResultadoFechamentoMesa r = restaurante::GravaFechamentoMesa(
            f, [&](EmissorFiscal& e, const QString& rota) {
                return restaurante::EmiteDocumentoMesa(e, rota, venda, false, false);
            });
        // Any other outcome ends the benchmark, so that a closing that stopped halfway can't lower
        // the averages.
        if (r.desfecho != restaurante::DesfechoFechamentoMesa::Encerrada) {
            state.SkipWithError("o fechamento não foi gravado");
            return;
        }
        idasGravacao += connection().roundTrips() - idas;
        esperaGravacao += connection().waitTime() - espera;
        ++vezes;
    }
    // At least 1, so that the divisions below hold even if no pass was completed.
    const double n = double(std::max<int64_t>(1, vezes));
    // Kept as a fraction: 300 reading and 955 recording trips over 30 closings give 41.83.
    idasPorFechamento = double(idasLeitura + idasGravacao) / n;
    state.counters["idas_leitura"] = double(idasLeitura) / n;
    state.counters["idas_gravacao"] = double(idasGravacao) / n;
    state.counters["idas_por_fechamento"] = idasPorFechamento;
    // The waits are in nanoseconds; 1e6 turns them into milliseconds, and n makes them per
    // closing.
    state.counters["espera_leitura_ms"] = double(esperaLeitura.count()) / 1e6 / n;
    state.counters["espera_gravacao_ms"] = double(esperaGravacao.count()) / 1e6 / n;
}

// As many bare round trips as one closing spent.
void IdasNuasDoFechamento(benchmark::State& state)
{
    // Adding 0.5 before the cut rounds to the nearest whole: 41.83 becomes 42, 41.4 becomes 41.
    const int idas = int(idasPorFechamento + 0.5);
    for (auto _ : state)
        for (int i = 0; i < idas; ++i)
            connection().exec(QStringLiteral("select 1"));
    state.counters["idas"] = idas;
}

// Registered before IdasNuasDoFechamento because benchmarks run in this order and the second needs
// the first one's average. Real time is used since waiting for the server costs this process
// almost no CPU. The count is worked out before main starts, so the CI variable must already be in
// the environment.
BENCHMARK(FechamentoDeMesa)->Unit(benchmark::kMillisecond)->Iterations(qvx::bench::vezes(30))->UseRealTime();
BENCHMARK(IdasNuasDoFechamento)->Unit(benchmark::kMillisecond)->Iterations(qvx::bench::vezes(30))->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform when QApplication is built, so this comes first. A platform chosen by
    // whoever runs the benchmark is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The folder is deleted with this object, so it has to live until main returns.
    QTemporaryDir terminal;
    environment::setBaseFolder(terminal.path());
    // The same terminal name that prepara writes on the cash session.
    environment::setComputerName(QStringLiteral("BANCADA"));
    connection();
    // Company and user must match the rows of prepara, where both have the number kEmpresa.
    RecProj.iEmp = kEmpresa;
    RecProj.iUsuario = kEmpresa;
    RecProj.sUsuario = QStringLiteral("BANCADA");
    RecProj.iCupomNotaFiscal = kModoSemDocumentoFiscal;
    prepara();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    limpa();
    return 0;
}
