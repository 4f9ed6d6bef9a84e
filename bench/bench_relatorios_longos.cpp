// The long back-office reports at two sizes: the stock position ("Estoque atual") and the
// ABC curve of products over a year, at 2 000 products with 10 000 sale items (about 36
// pages) and at 20 000 products with 100 000 sale items (about 360 pages). Each is timed as
// its query, its layout and its PDF, with the CPU of the layout and the PDF per page (this
// thread's own time, so that other work on the machine does not count) and a bare round trip
// of the same connection beside it. Before the timings it prints EXPLAIN ANALYZE of both
// queries at the larger size and counts their sorts and hashes that spilled to disk (`em_disco`).
// Run against a database loaded from db/: QVX_TEST_PGHOST / QVX_TEST_PGPORT / QVX_BENCH_DB.
// It uses companies 9005 and 9006, which it fills once and removes at the end.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

#include "bancada.h"
#include "backoffice/relatorios/relatorios_clientes.h"
#include "backoffice/relatorios/relatorios_estoque.h"
#include "conexao_bench.h"
#include "platform/report/report_job.h"
#include "relogio_bench.h"
#include "shell/db/query.h"
#include "shell/rec_proj.h"

namespace {

using namespace qvx::backoffice;

struct Tamanho {
    int empresa;
    int produtos;
    int itens;
};
constexpr Tamanho kPequeno{9005, 2000, 10000};
constexpr Tamanho kGrande{9006, 20000, 100000};
const QDate kInicio(2024, 1, 1);
const QDate kFim(2024, 12, 31);

qvx::db::Connection& connection() { return qvx::bench::conexaoBench(); }

void limpa(int empresa)
{
    connection().execScript(QStringLiteral("delete from vendaitem where emp_001 = %1;"
                                           "delete from venda where emp_001 = %1;"
                                           "delete from setor_estoque_material where id_empresa = %1;"
                                           "delete from materiais where emp_001 = %1;"
                                           "delete from setor_estoque where id_empresa = %1;"
                                           "delete from unidades where emp_001 = %1;"
                                           "delete from categoria where emp_001 = %1;")
                                .arg(empresa));
}

// Products in 30 categories, each with its stock in the main sector; sales of four items
// spread over the year.
void prepara(const Tamanho& t)
{
    limpa(t.empresa);
    connection().execScript(
        QStringLiteral(
            "insert into empresas (emp_001, emp_002) values (%1, 'Bancada de relatórios longos') on conflict do nothing;"
            "insert into categoria (cat_001, emp_001, cat_002) select n, %1, 'CATEGORIA ' || n from generate_series(1, 30) n;"
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, %1, 'UNIDADE', 'UN');"
            "insert into setor_estoque (id_setor, id_empresa, descricao) values (1, %1, 'ESTOQUE PRINCIPAL')"
            "  on conflict do nothing;"
            "insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, mat_012, mat_014, mat_015, cat_001,"
            "  uni_001, id_setor, sit_001)"
            "  select n, %1, 'PRODUTO DA CASA NUMERO ' || n, lpad(n::text, 6, '0'), 5 + n % 40, 2 + n % 20, 5, 50,"
            "         1 + n % 30, 1, 1, 4"
            "    from generate_series(1, %2) n;"
            "insert into setor_estoque_material (id_material, id_setor, id_empresa, quantidade)"
            "  select n, 1, %1, n % 97 from generate_series(1, %2) n;"
            "insert into venda (ven_001, emp_001, ven_029, ven_024, sit_001, ven_004, ven_009)"
            "  select n, %1, n, 'B', 1, timestamp '2024-01-01 09:00' + (n % 366) * interval '1 day', 40.00"
            "    from generate_series(1, %3 / 4) n;"
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001)"
            "  select %1, 1 + (n - 1) / 4, 1 + (n - 1) % 4, 1 + (n * 7919) % %2, 1 + n % 3, 10.00, (1 + n % 3) * 10.00, 4"
            "    from generate_series(1, %3) n;"
            "analyze materiais; analyze setor_estoque_material; analyze venda; analyze vendaitem; analyze categoria;")
            .arg(t.empresa)
            .arg(t.produtos)
            .arg(t.itens));
}

FiltroRelatorioEstoque anoEstoque()
{
    FiltroRelatorioEstoque f;
    f.inicio = kInicio;
    f.fim = kFim;
    return f;
}

qvx::db::Params periodoAbc(int empresa)
{
    return {{QStringLiteral("id_empresa"), empresa},
            {QStringLiteral("data_inicio"), QDateTime(kInicio, QTime(0, 0))},
            {QStringLiteral("data_fim"), QDateTime(kFim.addDays(1), QTime(0, 0))}};
}

double idaNuaMs()
{
    QElapsedTimer relogio;
    relogio.start();
    for (int i = 0; i < 20; ++i)
        connection().exec(QStringLiteral("select 1"));
    return double(relogio.nsecsElapsed()) / 1e6 / 20;
}

template <class Consulta, class Documento>
void mede(benchmark::State& state, Consulta consulta, Documento documento)
{
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("relatorio.pdf"));
    double consultaMs = 0, leiauteMs = 0, pdfMs = 0, cpuLeiaute = 0, cpuPdf = 0;
    int paginas = 0;
    for (auto _ : state) {
        QElapsedTimer relogio;
        relogio.start();
        const qvx::db::Result dados = consulta();
        consultaMs = double(relogio.nsecsElapsed()) / 1e6;
        relogio.restart();
        double cpu = qvx::bench::cpuDaThreadMs();
        qvx::report::ReportJob job(QStringLiteral("bancada"));
        job.add(documento(dados));
        leiauteMs = double(relogio.nsecsElapsed()) / 1e6;
        cpuLeiaute = qvx::bench::cpuDaThreadMs() - cpu;
        relogio.restart();
        cpu = qvx::bench::cpuDaThreadMs();
        job.writePdf(pdf);
        pdfMs = double(relogio.nsecsElapsed()) / 1e6;
        cpuPdf = qvx::bench::cpuDaThreadMs() - cpu;
        paginas = job.pageCount();
    }
    state.counters["consulta_ms"] = consultaMs;
    state.counters["leiaute_ms"] = leiauteMs;
    state.counters["pdf_ms"] = pdfMs;
    state.counters["ate_o_pdf_ms"] = consultaMs + leiauteMs + pdfMs;
    state.counters["paginas"] = paginas;
    state.counters["cpu_ms_por_pagina"] = paginas > 0 ? (cpuLeiaute + cpuPdf) / paginas : 0;
    state.counters["ida_nua_ms"] = idaNuaMs();
}

void EstoqueAtual(benchmark::State& state)
{
    const Tamanho& t = state.range(0) == kGrande.produtos ? kGrande : kPequeno;
    qvx::RecProj.iEmp = t.empresa;
    mede(
        state,
        [] {
            qvx::db::Query q;
            PreparaRelatorioEstoque(0, anoEstoque(), q);
            q.open();
            return q.result();
        },
        [](const qvx::db::Result& r) { return DocumentoLista(DesenhoRelatorioEstoque(0, anoEstoque()), r); });
}

void CurvaABC(benchmark::State& state)
{
    const Tamanho& t = state.range(0) == kGrande.produtos ? kGrande : kPequeno;
    qvx::RecProj.iEmp = t.empresa;
    mede(
        state, [] { return ConsultaABCProdutos(kInicio, kFim, AnaliseABC::Quantidade, AgrupamentoABC::Produto); },
        [](const qvx::db::Result& r) {
            return DocumentoLista(DesenhoABCProdutos(kInicio, kFim, AnaliseABC::Quantidade, AgrupamentoABC::Produto),
                                  r);
        });
}

BENCHMARK(EstoqueAtual)
    ->Arg(kPequeno.produtos)
    ->Arg(kGrande.produtos)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(qvx::bench::vezes(3))
    ->UseRealTime();
BENCHMARK(CurvaABC)
    ->Arg(kPequeno.produtos)
    ->Arg(kGrande.produtos)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(qvx::bench::vezes(3))
    ->UseRealTime();

// EXPLAIN ANALYZE of a query, printed; the number of its sorts that went to disk.
int explica(const char* nome, const QString& sql, const qvx::db::Params& params)
{
    const qvx::db::Result plano =
        connection().exec(QStringLiteral("explain (analyze, buffers, timing off) ") + sql, params);
    std::printf("---- %s\n", nome);
    int emDisco = 0;
    for (int l = 0; l < plano.rowCount(); ++l) {
        const QString linha = plano.text(l, 0);
        std::printf("%s\n", linha.toUtf8().constData());
        if (linha.contains(QLatin1String("Disk")) || linha.contains(QLatin1String("external")))
            ++emDisco;
    }
    std::printf("em_disco=%d\n\n", emDisco);
    return emDisco;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    connection();
    qvx::RecProj.sEmp = QStringLiteral("Bancada de relatórios longos");
    // a single pass (CI) fills and explains the smaller size only
    const Tamanho& explicado = qvx::bench::umaVez() ? kPequeno : kGrande;
    prepara(kPequeno);
    if (&explicado == &kGrande)
        prepara(kGrande);
    qvx::RecProj.iEmp = explicado.empresa;
    {
        qvx::db::Query estoque;
        PreparaRelatorioEstoque(0, anoEstoque(), estoque);
        explica("Estoque atual", estoque.sql(), estoque.params());
    }
    explica("Curva ABC de produtos", SqlABCProdutos(AnaliseABC::Quantidade, AgrupamentoABC::Produto),
            periodoAbc(explicado.empresa));
    explica("Curva ABC de categorias", SqlABCProdutos(AnaliseABC::Lucro, AgrupamentoABC::Categoria),
            periodoAbc(explicado.empresa));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    limpa(kPequeno.empresa);
    limpa(kGrande.empresa);
    return 0;
}
