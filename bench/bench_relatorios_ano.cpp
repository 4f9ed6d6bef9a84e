// Reports 0 and 1 and the customer history over a mid-size shop's year: 20 000 products and
// 10 000 or 100 000 sale items (ten a sale, each sale moved in one session), run as their
// screens run them: the rows read beside the window (their own connection and transaction,
// no JIT, the reports' sort memory), the pages laid out beside it, the preview shown and paged
// through (it draws the pages in view beside it) and its "print to file" written beside it.
// Each report's time is the whole of that; the longest pause of the window's thread is the
// longest gap between the ticks of a 1 ms timer on it meanwhile, and the memory the process's
// peak over the run (from what it held before). Report 1 runs again with its preview at the
// largest zoom, where each page's picture is largest. Each figure is printed beside the one it
// is held to (`pausa_meta_ms`, 300 ms; `memoria_meta_mb`, 250 MB): the tests check that the work
// runs off the window's thread and within its memory, and leave the pauses to this benchmark,
// as a busy machine stretches them. BM_CancelaRelatorio times a cancel at each stage (reading,
// laying out, writing the PDF): from the click on "Cancelar" to the work's end on the window's
// thread, beside its goal (`cancelamento_meta_ms`, 100 ms).
// Run against a database loaded from db/: QVX_TEST_PGHOST / QVX_TEST_PGPORT / QVX_BENCH_DB.
// It uses company 9005, which it creates and fills for each size and removes at the end.
#include <QApplication>
#include <QCoreApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

#include "bancada.h"
#include "backoffice/relatorios/frm_relatorio_historico_vendas_cliente.h"
#include "backoffice/relatorios/geracao_relatorio.h"
#include "backoffice/relatorios/relatorios_clientes.h"
#include "backoffice/relatorios/relatorios_vendas.h"
#include "backoffice/relatorios/saida_relatorio.h"
#include "conexao_bench.h"
#include "platform/ao_lado.h"
#include "platform/report/report_preview.h"
#include "shell/printing/progresso_ao_lado.h"
#include "shell/rec_proj.h"
#include "support/eventos_ate.h"
#include "support/medida_janela.h"

namespace {

constexpr int kEmpresa = 9005;
int preparado = 0;
// the goals the figures are read against
constexpr double kPausaMetaMs = 300;
constexpr double kMemoriaMetaMb = 250;
constexpr double kCancelamentoMetaMs = 100;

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
void processaAte(const std::function<bool()>& pronto)
{
    qvx::test::processaEventosAte(pronto, QDeadlineTimer(QDeadlineTimer::Forever));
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
    state.counters["pausa_meta_ms"] = kPausaMetaMs;
    state.counters["memoria_pico_mb"] = maiorMemoria;
    state.counters["memoria_meta_mb"] = kMemoriaMetaMb;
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

// The visible progress dialog, once it is up.
qvx::TfrmProgressoRelatorio* dialogoVisivel()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<qvx::TfrmProgressoRelatorio*>(w); d && d->isVisible())
            return d;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* d = qobject_cast<qvx::TfrmProgressoRelatorio*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// Report 1 cancelled once the work reaches `alvo` (0 reading, 1 laying out, 2 the preview's
// PDF): the time from the click on "Cancelar" to the end told on the window's thread, and the
// time until the cancelled worker has ended on its own. The click comes from a timer, as the
// progress dialog runs its own event loop. A stage passed before the dialog was up is not
// cancelled: that run counts nothing.
void BM_CancelaRelatorio(benchmark::State& state)
{
    prepara(static_cast<int>(state.range(0)));
    qvx::RecProj.iEmp = kEmpresa;
    const auto alvo = qvx::EtapaRelatorio(state.range(1));
    QTemporaryDir pasta;
    std::atomic<int> etapa{-1};
    qvx::setObservadorEtapaRelatorio([&etapa](qvx::EtapaRelatorio e) { etapa = int(e); });
    const auto esperaAnterior = qvx::EsperaSemDialogoRelatorio;
    qvx::EsperaSemDialogoRelatorio = std::chrono::milliseconds(0);
    QElapsedTimer relogio;
    std::optional<double> ateOFim;
    double maiorAteOFim = 0, ateOWorker = 0;
    int cancelados = 0;
    QTimer clique;
    clique.setInterval(1);
    QObject::connect(&clique, &QTimer::timeout, [&] {
        qvx::TfrmProgressoRelatorio* d = dialogoVisivel();
        if (!d || etapa.load() != int(alvo))
            return;
        clique.stop();
        relogio.start();
        d->findChild<QPushButton*>(QStringLiteral("btCancelar"))->click();
    });
    const auto fimDoTrabalho = [&](bool concluido) {
        if (!concluido && relogio.isValid())
            ateOFim = relogio.nsecsElapsed() / 1e6;
    };
    bool terminou = false;
    qvx::backoffice::setExibicaoRelatorio(
        [&](const qvx::report::ReportJob& job, const qvx::report::PrintSettings&, QWidget* owner) {
            if (alvo != qvx::EtapaRelatorio::Pdf)
                return;
            const auto previa = job.createPreview(owner, {}, &qvx::ImprimeAoLadoDaJanela);
            previa->show();
            bool impresso = false;
            QObject::connect(previa.get(), &qvx::report::ReportPreview::printFinished, [&](bool feito) {
                fimDoTrabalho(feito);
                impresso = true;
            });
            previa->printer()->setOutputFileName(pasta.filePath(QStringLiteral("cancelado.pdf")));
            clique.start();
            previa->print();
            processaAte([&] { return impresso; });
        });
    for (auto _ : state) {
        etapa = -1;
        terminou = false;
        relogio.invalidate();
        ateOFim.reset();
        if (alvo != qvx::EtapaRelatorio::Pdf)
            clique.start();
        qvx::backoffice::ImprimeRelatorioVendas(1, ano(), false, {}, janela(), [&](bool exibido) {
            if (alvo != qvx::EtapaRelatorio::Pdf)
                fimDoTrabalho(exibido);
            terminou = true;
        });
        processaAte([&] { return terminou; });
        clique.stop();
        processaAte([] { return qvx::TrabalhosAoLadoEmCurso() == 0; });
        if (ateOFim) {
            ++cancelados;
            maiorAteOFim = std::max(maiorAteOFim, *ateOFim);
            ateOWorker = std::max(ateOWorker, relogio.nsecsElapsed() / 1e6);
        }
    }
    qvx::backoffice::resetExibicaoRelatorio();
    qvx::setObservadorEtapaRelatorio({});
    qvx::EsperaSemDialogoRelatorio = esperaAnterior;
    state.counters["cancelados"] = cancelados;
    state.counters["cancelamento_ms"] = maiorAteOFim;
    state.counters["cancelamento_meta_ms"] = kCancelamentoMetaMs;
    state.counters["fim_do_worker_ms"] = ateOWorker;
}

BENCHMARK(BM_ProdutosVendidos)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(qvx::bench::vezes(5));
BENCHMARK(BM_ProdutosPorData)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(qvx::bench::vezes(5));
BENCHMARK(BM_ProdutosPorDataNaMaiorAmpliacao)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(qvx::bench::vezes(2));
BENCHMARK(BM_CancelaRelatorio)
    ->ArgsProduct({{10000, 100000}, {int(qvx::EtapaRelatorio::Leitura), int(qvx::EtapaRelatorio::Paginas), int(qvx::EtapaRelatorio::Pdf)}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(qvx::bench::vezes(3));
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
