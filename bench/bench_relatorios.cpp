// The largest back-office reports over a busy shop's year: 50 000 closed sales of three
// items each, moved through one cash session a day, 2 000 customers, 300 products. Each
// report is timed as its query and as its PDF apart, with its pages, beside a ten-page
// listing on the same list design in the same run, so that the milliseconds per page of the
// reports read against the engine's own.
// Run against a database loaded from db/: QVX_TEST_PGHOST / QVX_TEST_PGPORT / QVX_BENCH_DB.
// It uses company 9004, which it creates and fills once and removes at the end.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "bancada.h"
#include "backoffice/relatorios/relatorios_clientes.h"
#include "backoffice/relatorios/relatorios_vendas.h"
#include "conexao_bench.h"
#include "platform/report/report_job.h"
#include "shell/rec_proj.h"

namespace {

constexpr int kEmpresa = 9004;
// a single pass (CI) fills a month's worth: it only shows that the reports still run
const int kVendas = qvx::bench::umaVez() ? 1500 : 50000;
// 2024 is a leap year, so the period covers 366 days, the same 366 used for the cash sessions and
// for spreading the sales.
const QDate kInicio(2024, 1, 1);
const QDate kFim(2024, 12, 31);

qvx::db::Connection& connection() { return qvx::bench::conexaoBench(); }

void limpa() { qvx::bench::apagaVendasDaEmpresa(kEmpresa); }

// Clears first, so rows left by an interrupted run do not collide with the new ones. The company
// row is inserted with "on conflict do nothing" and may already exist.
void prepara()
{
    limpa();
    // %1 is the company and %2 the number of sales; the modulo signs are followed by a space, so
    // arg() does not take them for markers. Sale 367 falls on day (367 - 1) % 366 = 0, January 1st
    // like sale 1, at 09:00 plus 367 minutes, 15:07. The largest offset, 599 minutes, ends at
    // 18:59, so a sale stays within its day. Three items of 10.00 make the 30.00 of the sale and
    // of its cash entry. The closing analyze gives the planner statistics for the new rows.
    connection().execScript(
        QStringLiteral(
            "insert into empresas (emp_001, emp_002) values (%1, 'Bancada de relatórios') on conflict do nothing;"
            "insert into categoria (cat_001, emp_001, cat_002) select n, %1, 'CATEGORIA ' || n from generate_series(1, 10) n;"
            "insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, mat_012, cat_001, sit_001)"
            "  select n, %1, 'PRODUTO DA CASA ' || n, lpad(n::text, 6, '0'), 5 + n % 40, 2 + n % 20, 1 + n % 10, 4"
            "    from generate_series(1, 300) n;"
            "insert into clientes (cli_001, emp_001, cli_002, cli_012)"
            "  select n, %1, 'CLIENTE NUMERO ' || n, '1199999' || n from generate_series(1, 2000) n;"
            "insert into caixa (id_caixa, id_empresa, data_abertura, id_usuario)"
            "  select d, %1, timestamp '2024-01-01 08:00' + (d - 1) * interval '1 day', null from generate_series(1, 366) d;"
            "insert into venda (ven_001, emp_001, ven_029, ven_024, sit_001, ven_004, ven_009, cli_001)"
            "  select n, %1, n, (array['B','M','D','C','P'])[1 + n % 5], 1,"
            "         timestamp '2024-01-01 09:00' + ((n - 1) % 366) * interval '1 day' + (n % 600) * interval '1 minute',"
            "         30.00, 1 + n % 2000"
            "    from generate_series(1, %2) n;"
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001)"
            "  select %1, v, i, 1 + (v * 7 + i * 13) % 300, 1, 10.00, 10.00, 4"
            "    from generate_series(1, %2) v, generate_series(1, 3) i;"
            "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, data, id_venda, classificacao)"
            "  select 1 + (n - 1) % 366, %1, n, 'E', 30.00,"
            "         timestamp '2024-01-01 09:05' + ((n - 1) % 366) * interval '1 day', n, 'V'"
            "    from generate_series(1, %2) n;"
            "analyze venda; analyze vendaitem; analyze caixaitem; analyze caixa;")
            .arg(kEmpresa)
            .arg(kVendas));
}

// The figures of one pass. Each pass overwrites them, so the counters show the last pass and not
// an average.
struct Medida {
    double consulta_ms = 0;
    double pdf_ms = 0;
    int paginas = 0;
};

void registra(benchmark::State& state, const Medida& m)
{
    state.counters["consulta_ms"] = m.consulta_ms;
    state.counters["pdf_ms"] = m.pdf_ms;
    state.counters["paginas"] = m.paginas;
    // Only the PDF time is divided, so a slow query does not alter the cost per page: 800 ms over
    // 10 pages gives 80. A report without pages gives 0 instead of a division by zero.
    state.counters["ms_por_pagina"] = m.paginas > 0 ? m.pdf_ms / m.paginas : 0;
}

// Runs one report in two separately timed steps: consulta fetches the data, and documento turns
// that same data into the document to print. The benchmark's own time covers both.
template <class Consulta, class Documento>
void mede(benchmark::State& state, Consulta consulta, Documento documento)
{
    // Lives outside the loop, so every pass writes to the same path, and the folder is removed on
    // return.
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("relatorio.pdf"));
    Medida m;
    for (auto _ : state) {
        QElapsedTimer relogio;
        relogio.start();
        // Stays alive until the end of the pass, so a document that refers to the rows can still
        // read them while the PDF is written.
        const auto dados = consulta();
        m.consulta_ms = double(relogio.nsecsElapsed()) / 1e6;
        // From here the clock covers building the document as well as writing it.
        relogio.restart();
        qvx::report::ReportJob job(QStringLiteral("bancada"));
        job.add(documento(dados));
        job.writePdf(pdf);
        m.pdf_ms = double(relogio.nsecsElapsed()) / 1e6;
        // Read after the clock, so counting the pages is not part of the PDF time.
        m.paginas = job.pageCount();
    }
    registra(state, m);
}

// The whole-year filter, with the other fields left at their defaults. Query and design both take
// it from here, so they describe the same period.
qvx::backoffice::FiltroRelatorioVendas ano()
{
    qvx::backoffice::FiltroRelatorioVendas f;
    f.inicio = kInicio;
    f.fim = kFim;
    return f;
}

// The report number given to the query and to the design must be the same, because the design lays
// out the columns which that query returns.
void ProdutosVendidos(benchmark::State& state)
{
    mede(
        state, [] { return qvx::backoffice::ConsultaRelatorioVendas(0, ano()); },
        [](const qvx::db::Result& r) {
            return qvx::backoffice::DocumentoLista(qvx::backoffice::DesenhoRelatorioVendas(0, ano(), false), r);
        });
}

void ProdutosPorData(benchmark::State& state)
{
    mede(
        state, [] { return qvx::backoffice::ConsultaRelatorioVendas(1, ano()); },
        [](const qvx::db::Result& r) {
            return qvx::backoffice::DocumentoLista(qvx::backoffice::DesenhoRelatorioVendas(1, ano(), false), r);
        });
}

void HistoricoDetalhadoTodos(benchmark::State& state)
{
    using namespace qvx::backoffice;
    FiltroHistoricoVendas f;
    f.inicio = kInicio;
    f.fim = kFim;
    f.tipo = TipoHistorico::Detalhado;
    // mede() hands a single value from the query to the document, so the two results travel
    // together. The braces run the queries in order, sales and then items, and consulta_ms is the
    // sum of both.
    struct Dados {
        qvx::db::Result vendas, itens;
    };
    // The lambdas hold f by reference, which is fine because mede() finishes before f goes out of
    // scope.
    mede(
        state, [&] { return Dados{ConsultaHistoricoVendas(f), ConsultaItensHistorico(f, true)}; },
        [&](const Dados& d) { return DocumentoHistoricoVendas(f, d.vendas, d.itens); });
}

// The same design over as many rows as fill ten pages.
void ListagemDezPaginas(benchmark::State& state)
{
    using namespace qvx::backoffice;
    mede(
        state,
        [] {
            // Generates its rows without reading a table, so the query costs little and the PDF
            // time stands out. The column aliases must match the names that design 0 reads.
            return connection().exec(QStringLiteral(
                "select lpad(n::text, 6, '0') as mat_004, 'PRODUTO DE EXEMPLO ' || n as mat_003, n % 7 + 1 as qtdevenda,"
                " n * 1.5 as vlrvenda, 0 as desconto, 0 as acrescimo from generate_series(1, 545) n"));
        },
        [](const qvx::db::Result& r) { return DocumentoLista(DesenhoRelatorioVendas(0, ano(), false), r); });
}

// The number of passes is fixed instead of being searched for by the library, and wall time is
// used so that waiting for the database counts.
BENCHMARK(ListagemDezPaginas)->Unit(benchmark::kMillisecond)->Iterations(qvx::bench::vezes(3))->UseRealTime();
BENCHMARK(ProdutosVendidos)->Unit(benchmark::kMillisecond)->Iterations(qvx::bench::vezes(3))->UseRealTime();
// Asks for a single pass, as does the detailed history below, against three for the two listings
// above.
BENCHMARK(ProdutosPorData)->Unit(benchmark::kMillisecond)->Iterations(qvx::bench::vezes(1))->UseRealTime();
BENCHMARK(HistoricoDetalhadoTodos)->Unit(benchmark::kMillisecond)->Iterations(qvx::bench::vezes(1))->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin on construction; offscreen
    // lets the run go without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    connection();
    // The report calls above pass a period but no company, so the session's company is set to the
    // one prepara() fills before any of them runs.
    qvx::RecProj.iEmp = kEmpresa;
    qvx::RecProj.sEmp = QStringLiteral("Bancada de relatórios");
    // Filled once for all the reports, outside any measured time. They only read, so their order
    // does not matter.
    prepara();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    limpa();
    return 0;
}
