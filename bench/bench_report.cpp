// A ten-page A4 listing (300 detail rows with headers, footers and page numbers) laid out
// and written to PDF, the work behind every page printout; beside it a 100-item NF-e 4.00
// as a portrait DANFE PDF.
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "bancada.h"
#include "fiscal/printouts/qvx_nfe_danfe_rl_class.h"
#include "nfe_danfe.h"
#include "platform/brformat.h"
#include "platform/report/report_fonts.h"
#include "platform/report/report_job.h"

namespace {

using namespace qvx::report;

// One line of the listing. rows() fills a vector of these, and the detail cells in listing() read
// them back by row index.
struct Row {
    QString code;
    QString description;
    double quantity;
    double value;
};

std::vector<Row> rows()
{
    std::vector<Row> result;
    // The fields come from the index alone, so each run lays out the same text. Quantities cycle
    // from 1 to 7 and values from 3.5 to 45.5: row 12 gets 3.5 * 13 = 45.5 and row 13 is back at
    // 3.5. The base code does not fit in 32 bits, hence the LL.
    for (int i = 0; i < 300; ++i)
        result.push_back({QStringLiteral("%1").arg(7891000000000LL + i * 37),
                          QStringLiteral("Produto de exemplo número %1 com uma descrição longa o bastante para quebrar "
                                         "em duas linhas na coluna")
                              .arg(i + 1),
                          double(1 + i % 7), 3.5 * (i % 13 + 1)});
    return result;
}

// The detail cells keep a reference to `data`, not a copy, so the caller's vector must outlive the
// returned document and the job it is added to. Never pass a temporary here.
Document listing(const std::vector<Row>& data)
{
    Document document;
    const double w = document.contentWidth();
    Band& header = document.addPageHeader(15);
    header.frame(QRectF(0, 0, w, 13));
    header.text(QRectF(2, 1, 120, 6), QStringLiteral("MERCADINHO CENTRAL LTDA")).font(font(11, true));
    header.text(QRectF(2, 7, 120, 5), QStringLiteral("Rua das Flores, 100 - Centro - São Paulo - SP")).font(font(7));
    // The braces go into the text as they are, for the report to fill in: the page count is not
    // known while the document is being built.
    header.text(QRectF(w - 50, 1, 48, 6), QStringLiteral("FL. {pagina}/{paginas}")).align(Qt::AlignRight);
    document.addTitle(12).text(QRectF(0, 0, w, 12), QStringLiteral("RELATÓRIO DE VENDA DE PRODUTOS")).font(font(12, true)).align(Qt::AlignCenter);
    Band& columns = document.addColumnHeader(6);
    columns.frame(QRectF(0, 0, w, 6)).fill(QColor(230, 230, 230));
    // The offsets and widths of these four titles are repeated in the detail cells below, so a
    // column must be moved in both places. The last one ends at 160 + 29 = 189, whatever `w` is.
    columns.text(QRectF(1, 0, 30, 6), QStringLiteral("CÓDIGO")).font(font(7, true));
    columns.text(QRectF(32, 0, 100, 6), QStringLiteral("DESCRIÇÃO")).font(font(7, true));
    columns.text(QRectF(135, 0, 20, 6), QStringLiteral("QTDE")).font(font(7, true)).align(Qt::AlignRight);
    columns.text(QRectF(160, 0, 29, 6), QStringLiteral("VALOR")).font(font(7, true)).align(Qt::AlignRight);
    // The row count must match the vector, as the cells index `data` with c.row without checking
    // it.
    DetailBand& detail = document.addDetail(8, int(data.size()));
    // Shades the odd indexes only (1, 3, 5...), so the first row stays plain. It stretches because
    // the description may grow the row beyond its 8.
    detail.frame(QRectF(0, 0, w, 8)).border(0).fill(QColor(245, 245, 245)).anchor(Anchor::Stretch).visibleWhen(
        [](const Context& c) { return c.row % 2 == 1; });
    detail.text(QRectF(1, 0, 30, 8), [&](const Context& c) { return data[size_t(c.row)].code; }).font(font(7));
    detail.text(QRectF(32, 0.5, 100, 7), [&](const Context& c) { return data[size_t(c.row)].description; }).font(font(7)).grow();
    detail.text(QRectF(135, 0, 20, 8), [&](const Context& c) { return qvx::br::number(data[size_t(c.row)].quantity, 3); })
        .font(font(7))
        .align(Qt::AlignRight);
    detail.text(QRectF(160, 0, 29, 8), [&](const Context& c) { return qvx::br::money(data[size_t(c.row)].value); })
        .font(font(7))
        .align(Qt::AlignRight);
    document.addSummary(8).text(QRectF(0, 0, w, 8), QStringLiteral("TOTAL DE ITENS: %1").arg(data.size())).font(font(8, true));
    Band& footer = document.addPageFooter(8);
    footer.rule(1);
    footer.text(QRectF(0, 2, w, 5), QStringLiteral("Quorvix")).font(font(6, false));
    return document;
}

void ListingToPdf(benchmark::State& state)
{
    // Built once, outside the timed loop, and alive for as long as the jobs that read it.
    const std::vector<Row> data = rows();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("listagem.pdf"));
    int pages = 0;
    for (auto _ : state) {
        // A new job and document on each pass, so that building the listing is timed along with
        // writing it.
        ReportJob job(QStringLiteral("Relatório de venda de produtos"));
        job.add(listing(data));
        job.writePdf(file);
        pages = job.pageCount();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(ListingToPdf)->Unit(benchmark::kMillisecond)->MinTime(qvx::bench::tempoMinimo(2.0));

void DanfeRetratoToPdf(benchmark::State& state)
{
    QTemporaryDir dir;
    // The note and the printer are set up once and reused, so the loop times only the printing.
    qvx::TNFe nfe = qvx::test::nfeAutorizada(100);
    qvx::TQvxNFeDANFeRL danfe;
    danfe.SetPathPDF(dir.path().toStdString());
    for (auto _ : state)
        danfe.ImprimirDANFEPDF(&nfe);
}
BENCHMARK(DanfeRetratoToPdf)->Unit(benchmark::kMillisecond)->MinTime(qvx::bench::tempoMinimo(2.0));

}  // namespace

int main(int argc, char** argv)
{
    // Must be set before the application object is built, which is when Qt picks its platform; a
    // value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ensureFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
