// What leaves the engine: PDF files read back by poppler, printers, the preview, pictures.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>

#include "platform/report/report_error.h"
#include "platform/report/report_job.h"
#include "report_test_tools.h"

namespace qvx::report {
namespace {

Document listing(const QString& name, int rows, PageFormat format = PageFormat::a4())
{
    Document document(format);
    const double width = document.contentWidth();
    document.addPageHeader(10).text(QRectF(0, 0, width, 10), name);
    document.addDetail(10, rows).text(QRectF(0, 0, width, 10), [name](const Context& c) {
        return QStringLiteral("%1 linha %2").arg(name).arg(c.row + 1);
    });
    document.addPageFooter(6).text(QRectF(0, 0, width, 6), QStringLiteral("FL. {pagina}/{paginas}")).align(Qt::AlignRight);
    return document;
}

// Two documents in one job: 40 rows of 10 mm take two A4 pages, 5 rows one landscape page.
ReportJob chainedJob()
{
    ReportJob job(QStringLiteral("DANFE 35200114200166000187550010000000071123456780"));
    job.setKeywords({QStringLiteral("NF-e"), QStringLiteral("DANFE")});
    job.add(listing(QStringLiteral("NOTA A"), 40));
    job.add(listing(QStringLiteral("NOTA B"), 5, PageFormat::a4(PageFormat::Orientation::Landscape)));
    return job;
}

TEST(ReportOutput, ChainedDocumentsNumberTheirOwnPagesInOnePdf)
{
    const ReportJob job = chainedJob();
    ASSERT_EQ(job.pageCount(), 3);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("danfe.pdf"));
    job.writePdf(pdf);

    const struct {
        int page;
        const char* folio;
        const char* content;
    } expected[] = {{1, "FL. 1/2", "NOTA A linha 1"}, {2, "FL. 2/2", "NOTA A linha 40"}, {3, "FL. 1/1", "NOTA B linha 5"}};
    for (const auto& e : expected) {
        const QString text = testing::pdfPageText(pdf, e.page);
        EXPECT_TRUE(text.contains(QString::fromUtf8(e.folio))) << e.page << ": " << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(e.content))) << e.page;
    }
    EXPECT_FALSE(testing::pdfPageText(pdf, 1).contains(QStringLiteral("NOTA B")));

    const QString info = testing::pdfInfo(pdf);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+DANFE 35200114200166000187550010000000071123456780\\n"))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))));
    const QString sizes = testing::runTool(QStringLiteral("pdfinfo"),
                                           {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                            QStringLiteral("3"), pdf})
                              .output;
    EXPECT_TRUE(sizes.contains(QRegularExpression(QStringLiteral("Page    1 size:\\s+595 x 842 pts"))))
        << sizes.toStdString();
    EXPECT_TRUE(sizes.contains(QRegularExpression(QStringLiteral("Page    3 size:\\s+842 x 595 pts"))))
        << sizes.toStdString();
    const QString xmp = testing::pdfInfo(pdf, true);
    EXPECT_TRUE(xmp.contains(QStringLiteral("<pdf:Keywords>NF-e, DANFE</pdf:Keywords>"))) << xmp.toStdString();
}

TEST(ReportOutput, PdfIsWrittenWholeOrNotAtAll)
{
    QTemporaryDir dir;
    const QString missingFolder = dir.filePath(QStringLiteral("nao_existe/relatorio.pdf"));
    try {
        chainedJob().writePdf(missingFolder);
        FAIL() << "no error";
    } catch (const ReportError& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Não foi possível gravar o PDF \"%1\"").arg(missingFolder)))
            << error.message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(missingFolder));

    const QString empty = dir.filePath(QStringLiteral("vazio.pdf"));
    try {
        ReportJob().writePdf(empty);
        FAIL() << "no error";
    } catch (const ReportError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Não há páginas para gravar no PDF \"%1\".").arg(empty));
    }
    EXPECT_FALSE(QFile::exists(empty));
}

TEST(ReportOutput, UnknownPrinterIsNamedInTheError)
{
    try {
        chainedJob().print({QStringLiteral("Impressora_Que_Nao_Existe"), 1});
        FAIL() << "no error";
    } catch (const ReportError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Impressora \"Impressora_Que_Nao_Existe\" não encontrada neste computador."));
    }
}

// The chained job's three pages as pdfinfo reads them, the third in landscape.
void expectChainedPages(const QString& file)
{
    const QString sizes = testing::runTool(QStringLiteral("pdfinfo"),
                                           {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                            QStringLiteral("3"), file})
                              .output;
    EXPECT_TRUE(sizes.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << sizes.toStdString();
    EXPECT_TRUE(sizes.contains(QRegularExpression(QStringLiteral("Page    3 size:\\s+842 x 595 pts"))));
}

TEST(ReportOutput, PrinterReceivesEveryPageInItsOwnSize)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("impressora.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    chainedJob().printTo(printer);
    expectChainedPages(file);
    EXPECT_TRUE(testing::pdfPageText(file, 3).contains(QStringLiteral("FL. 1/1")));
}

TEST(ReportOutput, PreviewShowsEveryPageOfTheJob)
{
    const ReportJob job = chainedJob();
    const auto dialog = job.createPreview();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Visualizar impressão - ") + job.title());
    auto* preview = dialog->findChild<QPrintPreviewWidget*>();
    ASSERT_NE(preview, nullptr);
    preview->updatePreview();
    EXPECT_EQ(preview->pageCount(), 3);
}

// With a runner, the preview's pages and what is printed from it are handed to it (here:
// painted on a thread of its own); a print to a PDF file is written whole, a print the runner
// stops leaves no file, and a preview it stops closes.
TEST(ReportOutput, PreviewHandsItsPaintingToTheRunner)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("exportado.pdf"));
    const ReportJob job = chainedJob();
    std::thread::id painter;
    QWidget* over = nullptr;
    QList<PrintPurpose> purposes;
    QList<int> pages;
    bool stop = false;
    const auto dialog = job.createPreview(nullptr, {}, [&](QWidget* preview, PrintPurpose purpose, const PrintTask& task) {
        over = preview;
        purposes << purpose;
        bool done = true;
        std::thread worker([&] {
            painter = std::this_thread::get_id();
            try {
                task([&](int page) {
                    pages << page;
                    return !stop;
                });
            } catch (const ReportCancelled&) {
                done = false;
            }
        });
        worker.join();
        return done;
    });
    auto* preview = dialog->findChild<QPrintPreviewWidget*>();
    ASSERT_NE(preview, nullptr);
    preview->updatePreview();
    EXPECT_EQ(preview->pageCount(), 3);
    EXPECT_EQ(purposes, QList<PrintPurpose>{PrintPurpose::Preview});
    EXPECT_EQ(over, dialog.get());
    EXPECT_NE(painter, std::this_thread::get_id());
    EXPECT_EQ(pages, QList<int>({1, 2, 3}));

    dialog->printer()->setOutputFileName(file);  // what "print to file" in the print dialog sets
    stop = true;
    pages.clear();
    preview->print();
    EXPECT_EQ(purposes.last(), PrintPurpose::PdfFile);
    EXPECT_EQ(pages, QList<int>{1});
    EXPECT_FALSE(QFile::exists(file));

    stop = false;
    pages.clear();
    preview->print();
    EXPECT_EQ(pages, QList<int>({1, 2, 3}));
    expectChainedPages(file);

    // a preview drawn again after the print to file is still drawn, not written to the file
    QFile::remove(file);
    preview->updatePreview();
    EXPECT_EQ(purposes.last(), PrintPurpose::Preview);
    EXPECT_FALSE(QFile::exists(file));

    bool closed = false;
    QObject::connect(dialog.get(), &QDialog::rejected, [&] { closed = true; });
    stop = true;
    preview->updatePreview();
    QCoreApplication::processEvents();
    EXPECT_TRUE(closed) << "a stopped preview stays open";
}

TEST(ReportOutput, WatermarkLiesBehindEveryPage)
{
    Document document = listing(QStringLiteral("NOTA"), 40);
    Watermark watermark;
    watermark.text = QStringLiteral("SEM VALOR FISCAL");
    document.setWatermark(watermark);
    ReportJob job;
    job.add(document);
    ASSERT_EQ(job.pageCount(), 2);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("marca.pdf"));
    job.writePdf(pdf);
    for (int i = 0; i < job.pageCount(); ++i) {
        const auto* first = std::get_if<TextItem>(&job.page(i).items.front());
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->lines, QStringList{watermark.text});
        EXPECT_GT(first->font.pointSizeF(), 40);
        // Turned text comes out of the PDF one letter per line.
        const QString page = QString::number(i + 1);
        const QString text = testing::runTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), QStringLiteral("-f"), page,
                                                                            QStringLiteral("-l"), page, pdf, QStringLiteral("-")})
                                 .output;
        EXPECT_TRUE(QString(text).remove(QRegularExpression(QStringLiteral("\\s"))).contains(QStringLiteral("SEMVALORFISCAL")))
            << text.toStdString();
    }
}

TEST(ReportOutput, PicturesAndFramesArePaintedWhereTheLayoutPutsThem)
{
    QImage logo(20, 10, QImage::Format_RGB32);
    logo.fill(QColor(200, 0, 0));
    Document document(PageFormat::custom(100, 50).setMargins({10, 10, 10, 10}));
    Band& band = document.addTitle(30);
    band.image(QRectF(0, 0, 40, 40), logo);  // keeps its 2:1 shape, centred: 40 x 20 from y 10
    band.frame(QRectF(50, 0, 20, 20)).border(0).fill(QColor(0, 0, 200));
    band.rule(25).width(0.5);
    ReportJob job;
    job.add(document);
    const QImage page = job.renderPage(0, 254);  // 10 dots per mm
    EXPECT_EQ(page.size(), QSize(1000, 500));
    EXPECT_EQ(page.pixelColor(300, 250), QColor(200, 0, 0));
    EXPECT_EQ(page.pixelColor(300, 150), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(700, 200), QColor(0, 0, 200));
    EXPECT_EQ(page.pixelColor(500, 351), QColor(Qt::black));
    EXPECT_EQ(page.pixelColor(950, 351), QColor(Qt::white));
}

}  // namespace
}  // namespace qvx::report
