// Reports 0 and 1 and the customer history over a mid-size shop's year: 20 000 products and
// 10 000 or 100 000 sale items (ten a sale, each sale moved in one session), run as their
// screens run them: the rows read beside the window (their own connection and transaction,
// no JIT, the reports' sort memory), the pages laid out beside it, the preview shown and paged
// through (it draws the pages in view beside it) and its "print to file" written beside it.
// Each report's time is the whole of that; the longest pause of the window's thread is the
// longest gap between the ticks of a 1 ms timer on it meanwhile, and the memory the process's
// peak over the run (from what it held before). Report 1 runs again with its preview at the
// largest zoom, where each page's picture is largest.
// Run against a database loaded from db/: QVX_TEST_PGHOST / QVX_TEST_PGPORT / QVX_BENCH_DB.
// It uses company 9005, which it creates and fills for each size and removes at the end.
#include <QApplication>
#include <QCoreApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QPrinter>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <functional>

#include "bancada.h"
#include "backoffice/relatorios/frm_relatorio_historico_vendas_cliente.h"
#include "backoffice/relatorios/geracao_relatorio.h"
#include "backoffice/relatorios/relatorios_clientes.h"
#include "backoffice/relatorios/relatorios_vendas.h"
#include "backoffice/relatorios/saida_relatorio.h"
#include "conexao_bench.h"
#include "platform/report/report_preview.h"
#include "shell/rec_proj.h"
#include "support/medida_janela.h"

namespace {

constexpr int kEmpresa = 9005;
int preparado = 0;

qvx::db::Connection& connection() { return qvx::bench::conexaoBench(); }

void limpa() { qvx::bench::apagaVendasDaEmpresa(kEmpresa); }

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

// Events of the window's thread until `pronto`.
template <class Pronto>
void processaAte(Pronto pronto)
{
    while (!pronto())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Events of the window's thread for `ms` milliseconds.
void processaPor(int ms)
{
    QElapsedTimer relogio;
    relogio.start();
    while (relogio.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The report run as its screen runs it; its preview shown, paged through to its middle and its
// last page, then its "print to file" written, as a user would. With `ampliacao`, the preview
// is first zoomed to it (pixels per mm; the preview holds it to its largest) and each page
// is given time to draw the pages around it too.
void mede(benchmark::State& state, const std::function<bool()>& relatorio, double ampliacao = 0)
{
    prepara(static_cast<int>(state.range(0)));
    qvx::RecProj.iEmp = kEmpresa;
    QTemporaryDir pasta;
    int paginas = 0;
    qvx::backoffice::setExibicaoRelatorio(
        [&](const qvx::report::ReportJob& job, const qvx::report::PrintSettings&, QWidget* owner) {
            paginas = job.pageCount();
            const auto previa = job.createPreview(owner, {}, &qvx::ImprimeAoLadoDaJanela);
            previa->show();
            auto* vista = previa->pagesView();
            if (ampliacao > 0)
                vista->setZoom(ampliacao);
            for (int pagina : {1, paginas / 2, paginas}) {
                previa->setCurrentPage(pagina);
                if (ampliacao > 0) {
                    processaAte([&] { return vista->picturesHeld() > 0; });
                    processaPor(500);
                } else {
                    processaAte([&] { return vista->picturesHeld() > qvx::report::PreviewPages::kAround; });
                }
            }
            bool terminou = false;
            QObject::connect(previa.get(), &qvx::report::ReportPreview::printFinished, [&] { terminou = true; });
            previa->printer()->setOutputFileName(pasta.filePath(QStringLiteral("relatorio.pdf")));
            previa->print();
            processaAte([&] { return terminou; });
        });
    double maiorPausa = 0, maiorMemoria = 0;
    for (auto _ : state) {
        qvx::test::zeraPicoMemoria();
        qvx::test::MedidorDePausas pausas;
        const bool mostrou = relatorio();
        benchmark::DoNotOptimize(mostrou);
        maiorPausa = std::max(maiorPausa, pausas.maiorPausaMs());
        maiorMemoria = std::max(maiorMemoria, qvx::test::picoMemoriaMb());
    }
    qvx::backoffice::resetExibicaoRelatorio();
    state.counters["paginas"] = paginas;
    state.counters["pausa_maior_ms"] = maiorPausa;
    state.counters["memoria_pico_mb"] = maiorMemoria;
}

// Whether the report that ends beside the window was shown, once it ended.
bool exibe(const std::function<void(std::function<void(bool)>)>& relatorio)
{
    std::optional<bool> exibido;
    relatorio([&exibido](bool e) { exibido = e; });
    processaAte([&] { return exibido.has_value(); });
    return exibido.value_or(false);
}

// The window the reports belong to.
QWidget& janela()
{
    static QWidget* w = new QWidget;
    return *w;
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
    mede(state, [] { return exibe([](auto fim) {
        qvx::backoffice::ImprimeRelatorioVendas(0, ano(), false, {}, janela(), fim); });
    });
}
void BM_ProdutosPorData(benchmark::State& state)
{
    mede(state, [] { return exibe([](auto fim) {
        qvx::backoffice::ImprimeRelatorioVendas(1, ano(), false, {}, janela(), fim); });
    });
}
void BM_ProdutosPorDataNaMaiorAmpliacao(benchmark::State& state)
{
    mede(
        state,
        [] { return exibe([](auto fim) { qvx::backoffice::ImprimeRelatorioVendas(1, ano(), false, {}, janela(), fim); }); },
        1e6);
}
void BM_HistoricoClientes(benchmark::State& state)
{
    mede(state, [] {
        qvx::backoffice::TfrmRelatorioHistoricoVendasCliente tela(nullptr);
        tela.dtpDataInicial->setDate(QDate(2025, 1, 1));
        tela.dtpDataFinal->setDate(QDate(2025, 12, 31));
        return exibe([&tela](auto fim) { tela.btImprimirClick(fim); });
    });
}

BENCHMARK(BM_ProdutosVendidos)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(qvx::bench::vezes(5));
BENCHMARK(BM_ProdutosPorData)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(qvx::bench::vezes(5));
BENCHMARK(BM_ProdutosPorDataNaMaiorAmpliacao)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(qvx::bench::vezes(2));
BENCHMARK(BM_HistoricoClientes)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(qvx::bench::vezes(5));

}  // namespace

int main(int argc, char** argv)
{
    // the screens' dialogs need a window system; none is shown
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    qvx::bench::conexaoBench();
    benchmark::RunSpecifiedBenchmarks();
    limpa();
    connection().exec(QStringLiteral("delete from empresas where emp_001 = :e"), {{QStringLiteral("e"), kEmpresa}});
    benchmark::Shutdown();
    return 0;
}
