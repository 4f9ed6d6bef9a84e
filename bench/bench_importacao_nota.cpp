// The first import of a supplier's NF-e of new products, at 50, 100, 500 and 1 000 items, into a
// company that already has 3 000 products: the
// records created and matched ("Verificar e Importar Cadastros"), then the invoice stored and
// launched ("Importar NFe"), and the launch alone on a copy of the stored invoice; each with
// its statements (round trips) and time, beside one bare round trip of the same run.
// Run against a database loaded from db/: QVX_TEST_PGHOST / QVX_TEST_PGPORT / QVX_BENCH_DB.
// It uses company 9005, which it creates and removes at the end.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cmath>

#include "bancada.h"
#include "backoffice/nota_entrada/importacao_nota_entrada.h"
#include "backoffice/nota_entrada/nota_entrada.h"
#include "conexao_bench.h"
#include "relogio_bench.h"
#include "shell/rec_proj.h"

namespace {

constexpr int kEmpresa = 9005;
// Must stay equal to kEmpresa: prepara inserts the user, and limpa deletes it, under the company's
// number.
constexpr int kUsuario = 9005;

qvx::db::Connection& connection() { return qvx::bench::conexaoBench(); }

void limpa()
{
    // Items and instalments go before their invoice, and products before their units and
    // categories. The empresas row is left in place.
    connection().execScript(QStringLiteral("delete from cpagar where id_empresa = %1;"
                                           "delete from movimentoestoque where id_empresa = %1;"
                                           "delete from setor_estoque_material where id_empresa = %1;"
                                           "delete from nota_entrada_duplicata where id_empresa = %1;"
                                           "delete from nota_entrada_item where id_empresa = %1;"
                                           "delete from nota_entrada where id_empresa = %1;"
                                           "delete from materiais_fornecedor where id_empresa = %1;"
                                           "delete from materiais where emp_001 = %1;"
                                           "delete from fornecedor where id_empresa = %1;"
                                           "delete from unidades where emp_001 = %1;"
                                           "delete from categoria where emp_001 = %1;"
                                           "delete from conta where id_empresa = %1;"
                                           "delete from usuarios where usu_001 = %1;")
                                .arg(kEmpresa));
}

void prepara()
{
    // Clears what an interrupted run may have left, since most rows below have fixed keys.
    limpa();
    // The account is created before the company is pointed at it. The 3 000 products get barcodes
    // of 789 and ten digits (n = 41 gives 7890000000041), a range that the invoices' barcodes,
    // which start with 780, stay out of.
    connection().execScript(
        QStringLiteral("insert into empresas (emp_001, emp_002) values (%1, 'Bancada de compras') on conflict do nothing;"
                       "insert into usuarios (usu_001, usu_002) values (%1, 'COMPRAS');"
                       "insert into conta (id_conta, id_empresa, descricao, b_pagar) values (1, %1, 'FORNECEDORES', true);"
                       "update empresas set id_conta_padrao_cpagar_nfe = 1 where emp_001 = %1;"
                       "insert into categoria (cat_001, emp_001, cat_002, sit_001) values (1, %1, 'GERAL', 4);"
                       "insert into fornecedor (id_empresa, nome_fantasia, razao_social, cnpj, id_situacao)"
                       "  values (%1, 'DISTRIBUIDORA', 'DISTRIBUIDORA SUL LTDA', '11222333000181', 4);"
                       "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, %1, 'UNIDADE', 'UN');"
                       "insert into materiais (mat_001, emp_001, mat_003, mat_004, uni_001, cat_001, mat_008, mat_012, sit_001)"
                       "  select n, %1, 'PRODUTO DA CASA ' || n, '789' || lpad(n::text, 10, '0'), 1, 1, 5 + n % 40,"
                       "         2 + n % 20, 4 from generate_series(1, 3000) n;")
            .arg(kEmpresa));
    // the register's statistics as a shop's database has them
    for (const char* tabela : {"materiais", "nota_entrada_item", "movimentoestoque", "setor_estoque_material"})
        connection().execScript(QStringLiteral("vacuum analyze %1").arg(QLatin1String(tabela)));
    // The import calls receive company and user as arguments; the shared record is given the same
    // pair so that the two agree.
    qvx::RecProj.iEmp = kEmpresa;
    qvx::RecProj.iUsuario = kUsuario;
}

// A distributor's invoice of `itens` products the company has never bought, with three
// instalments; `lote` keeps the codes and the number apart from the other runs.
qvx::backoffice::NotaImportacao nota(int itens, int lote)
{
    using namespace qvx::backoffice;
    // The note is filled by hand instead of being read from a document, so the flag that marks it
    // as loaded is set here too.
    NotaImportacao n;
    n.carregada = true;
    n.cabecalho.numero = lote;
    n.cabecalho.serie = 1;
    n.cabecalho.data_emissao = QDateTime(QDate(2026, 1, 10), QTime(10, 0));
    n.cabecalho.cfop = QStringLiteral("5102");
    // The CNPJ of the supplier that prepara registers, so the supplier is already there and only
    // the products are new.
    n.cabecalho.fornecedor_cnpj = QStringLiteral("11222333000181");
    n.cabecalho.valor_total = 100.0 * itens;
    for (int k = 1; k <= itens; ++k) {
        ItemImportacao i;
        i.item = k;
        i.codigo = QStringLiteral("L%1-%2").arg(lote).arg(k);
        // Odd items come without a barcode and even ones with 13 digits. Lot 1001, item 2 gives
        // 1001 * 10000 + 2 = 10010002, padded to 11 digits after 78: 7800010010002. The factor
        // leaves each lot room for 9 999 items before its codes would run into the next lot's.
        i.codigo_ean = k % 2 ? QStringLiteral("SEM GTIN") : QStringLiteral("78%1").arg(lote * 10000 + k, 11, 10, QLatin1Char('0'));
        i.descricao = QStringLiteral("PRODUTO DO DISTRIBUIDOR %1").arg(k);
        i.unidade = QStringLiteral("CX");
        i.cfop = QStringLiteral("5102");
        i.ncm = QStringLiteral("21069090");
        i.quantidade = 12;
        // Prices go from 3.25 to 19.25 in steps of 1 and then repeat. Item 20 costs 3.25 + 3 =
        // 6.25, so its 12 units come to 75.
        i.valor_unitario = 3.25 + k % 17;
        i.valor_total = i.quantidade * i.valor_unitario;
        i.margem = 30;
        // The factor 1.3 is the margin of 30 set above; the two have to change together.
        i.valor_venda = i.valor_unitario * 1.3;
        n.itens.push_back(i);
    }
    // in cents, as a document states them: the last one takes what the others leave
    const double parcela = std::floor(n.cabecalho.valor_total * 100 / 3) / 100;
    // For 50 items the total is 5000: two instalments of 1666.66 and a last one of 1666.68, due on
    // the 10th of February, March and April. The three add up to the total again.
    for (int d = 1; d <= 3; ++d)
        n.duplicatas.push_back({QStringLiteral("%1/%2").arg(lote).arg(d), QDate(2026, 2, 10).addMonths(d - 1),
                                d < 3 ? parcela : n.cabecalho.valor_total - 2 * parcela});
    return n;
}

// The stored invoice again as one being typed, for the launch alone.
int copia(int id)
{
    qvx::db::Connection& c = connection();
    // The number is moved by 500000 to keep the copy apart from the original and from later lots.
    // Columns not listed take the table's defaults instead of the original's values, so what the
    // launch wrote in them is not carried over.
    const int nova = c.exec(QStringLiteral(
                                "insert into nota_entrada (id_empresa, id_fornecedor, id_usuario, numero, serie, data_emissao,"
                                "  data_entrada, cfop, valor_total) select id_empresa, id_fornecedor, id_usuario, numero + 500000,"
                                "  serie, data_emissao, data_entrada, cfop, valor_total from nota_entrada"
                                " where id_nota_entrada = :id returning id_nota_entrada"),
                            {{QStringLiteral("id"), id}})
                         .value(0, 0)
                         .toInt();
    // Each item is turned into JSON, its id_nota_entrada is replaced (the right side of || wins)
    // and the result becomes a whole row again. This way every column is copied without being
    // listed, and a column added to the table needs no change here.
    c.exec(QStringLiteral("insert into nota_entrada_item select (jsonb_populate_record(null::nota_entrada_item,"
                          " to_jsonb(ni) || jsonb_build_object('id_nota_entrada', :nova::int))).*"
                          " from nota_entrada_item ni where ni.id_nota_entrada = :id"),
           {{QStringLiteral("id"), id}, {QStringLiteral("nova"), nova}});
    return nova;
}

// Global, so that it goes on counting across the sizes: with three passes each, 50 items use lots
// 1001 to 1003 and 100 items 1004 to 1006. Starting over for each size would repeat codes and
// invoice numbers, and the products would no longer be new.
int g_lote = 1000;

void Importacao(benchmark::State& state)
{
    using namespace qvx::backoffice;
    const int itens = int(state.range(0));
    qvx::db::Connection& c = connection();
    // Statement preparations are taken out, so the first pass, which has more of them to do,
    // counts like the later ones.
    const auto idas = [&c] { return c.roundTrips() - c.preparations(); };
    double cadastros_ms = 0, cadastros_cpu_ms = 0, cadastros_espera_ms = 0, importa_ms = 0, lanca_ms = 0,
           lanca_espera_ms = 0;
    quint64 cadastros = 0, importa = 0, lanca = 0;
    int vezes = 0;
    for (auto _ : state) {
        // The invoice is built before the stopwatch starts, so making it is not in the step times,
        // though the benchmark's own clock does include it.
        NotaImportacao n = nota(itens, ++g_lote);
        QElapsedTimer relogio;
        quint64 antes = idas();
        relogio.start();
        // Thread CPU and server wait are marked beside the elapsed time to show whether this step
        // spends its time in the client or waiting.
        const double cpu = qvx::bench::cpuDaThreadMs();
        const auto esperaCadastros = c.waitTime();
        // The same n goes on to ImportaNFe, so the records have to be created and matched first.
        ImportaCadastros(c, kEmpresa, kUsuario, n, false);
        cadastros_ms += double(relogio.nsecsElapsed()) / 1e6;
        cadastros_cpu_ms += qvx::bench::cpuDaThreadMs() - cpu;
        cadastros_espera_ms += double((c.waitTime() - esperaCadastros).count()) / 1e6;
        cadastros += idas() - antes;

        // Counter and stopwatch start again for each step, so the three steps are measured apart.
        antes = idas();
        relogio.restart();
        const ImportacaoConcluida feita = ImportaNFe(c, kEmpresa, kUsuario, n, false);
        importa_ms += double(relogio.nsecsElapsed()) / 1e6;
        importa += idas() - antes;

        // This stops only the benchmark's clock. The stopwatch and the trip count ignore it, and
        // are taken again after the copy for that reason.
        state.PauseTiming();
        const int outra = copia(feita.id_nota_entrada);
        state.ResumeTiming();
        antes = idas();
        relogio.restart();
        const auto espera = c.waitTime();
        // Works on the copy because ImportaNFe has already launched the original.
        LancarNota(c, outra, kEmpresa, kUsuario);
        lanca_ms += double(relogio.nsecsElapsed()) / 1e6;
        lanca_espera_ms += double((c.waitTime() - espera).count()) / 1e6;
        lanca += idas() - antes;
        ++vezes;
    }
    // Plain counters are reported as they are set, so the average per pass is worked out here.
    state.counters["cadastros_idas"] = double(cadastros) / vezes;
    state.counters["cadastros_ms"] = cadastros_ms / vezes;
    state.counters["cadastros_cpu_ms"] = cadastros_cpu_ms / vezes;        // the client's own thread
    state.counters["cadastros_espera_ms"] = cadastros_espera_ms / vezes;  // waiting for the server
    state.counters["importa_idas"] = double(importa) / vezes;
    state.counters["importa_ms"] = importa_ms / vezes;
    state.counters["lanca_idas"] = double(lanca) / vezes;
    // Makes the sizes comparable: 400 statements for 50 items are 8 per item, and a figure that
    // stays level as the invoice grows means the cost is linear.
    state.counters["lanca_idas_por_item"] = double(lanca) / vezes / itens;
    state.counters["lanca_ms"] = lanca_ms / vezes;
    state.counters["lanca_espera_ms"] = lanca_espera_ms / vezes;  // of it, waiting for the server
}

// The sizes run in this order and nothing is removed between them, so the larger invoices also
// meet the rows that the smaller ones left. The fixed count keeps that growth the same from run to
// run.
BENCHMARK(Importacao)
    ->Arg(50)
    ->Arg(100)
    ->Arg(500)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(qvx::bench::vezes(3))
    ->UseRealTime();

// The anchor: one bare round trip on the same connection and run.
void IdaVazia(benchmark::State& state)
{
    for (auto _ : state)
        connection().exec(QStringLiteral("select 1"));
}

BENCHMARK(IdaVazia)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    connection();
    // Runs once for all sizes, outside any measurement.
    prepara();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs after the last benchmark, as the passes leave their invoices and products in the
    // database.
    limpa();
    return 0;
}
