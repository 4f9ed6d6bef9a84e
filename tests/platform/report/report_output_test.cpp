// What leaves the engine: PDF files read back by poppler, printers, the preview, pictures.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/report/report_error.h"
#include "platform/report/report_job.h"
#include "platform/report/report_preview.h"
#include "report_test_tools.h"
#include "support/eventos_ate.h"

namespace qvx::report {
namespace {

// Rows come from one detail band repeated `rows` times, whose text is computed per row: row index
// 0 prints as "NOTA A linha 1". The lambda holds its own copy of `name`, since it runs after this
// function has returned. Widths follow contentWidth(), so a landscape format gets wider bands
// without other changes. The tests search the PDFs for these exact texts, so a change of wording
// here must be made there too.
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
    // Two pages of NOTA A and one of NOTA B; the page numbers below rest on this split, hence the
    // fatal check.
    ASSERT_EQ(job.pageCount(), 3);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("danfe.pdf"));
    job.writePdf(pdf);

    // The row texts show where the page break falls: row 1 on page 1, row 40 on page 2. The folio
    // of page 3 reads 1/1, not 3/3, because numbering restarts with the second document.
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
    // Given a page range, pdfinfo lists a size for each page instead of one for the file. A4 is
    // 210 x 297 mm, which is 210 / 25.4 * 72 = 595 by 842 points once rounded; the landscape page
    // swaps the two.
    const QString sizes = testing::runTool(QStringLiteral("pdfinfo"),
                                           {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                            QStringLiteral("3"), pdf})
                              .output;
    EXPECT_TRUE(sizes.contains(QRegularExpression(QStringLiteral("Page    1 size:\\s+595 x 842 pts"))))
        << sizes.toStdString();
    EXPECT_TRUE(sizes.contains(QRegularExpression(QStringLiteral("Page    3 size:\\s+842 x 595 pts"))))
        << sizes.toStdString();
    // Keywords are looked up in the XMP metadata, where the two given to the job appear as one
    // text joined by a comma and a blank.
    const QString xmp = testing::pdfInfo(pdf, true);
    EXPECT_TRUE(xmp.contains(QStringLiteral("<pdf:Keywords>NF-e, DANFE</pdf:Keywords>"))) << xmp.toStdString();
}

TEST(ReportOutput, PdfIsWrittenWholeOrNotAtAll)
{
    QTemporaryDir dir;
    // The temporary folder exists but its subfolder is never created, so the file cannot be opened
    // for writing.
    const QString missingFolder = dir.filePath(QStringLiteral("nao_existe/relatorio.pdf"));
    try {
        chainedJob().writePdf(missingFolder);
        FAIL() << "no error";
    } catch (const ReportError& error) {
        // Only the start of the message is compared, which leaves room for a reason after the file
        // name.
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Não foi possível gravar o PDF \"%1\"").arg(missingFolder)))
            << error.message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(missingFolder));

    const QString empty = dir.filePath(QStringLiteral("vazio.pdf"));
    try {
        // A job without documents has no pages; it must be refused with its own message and
        // without leaving an empty file behind.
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
        // The message is compared whole: it must carry the name that was asked for, so the user
        // can see which printer is missing.
        chainedJob().print({QStringLiteral("Impressora_Que_Nao_Existe"), 1});
        FAIL() << "no error";
    } catch (const ReportError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Impressora \"Impressora_Que_Nao_Existe\" não encontrada neste computador."));
    }
}

// The chained job's three pages as pdfinfo reads them, the third in landscape.
void expectChainedPages(const QString& file)
{
    // Checks the result of a printing path rather than of writePdf. Page 3 is the telling one: it
    // comes out as 842 x 595 only if the page layout is changed in the middle of the print job.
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
    // A QPrinter with PDF output stands in for a device, so the printing path runs on a machine
    // with no printer. The printer is still alive when the file is read, so printTo must have
    // finished the document by the time it returns.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    chainedJob().printTo(printer);
    expectChainedPages(file);
    EXPECT_TRUE(testing::pdfPageText(file, 3).contains(QStringLiteral("FL. 1/1")));
}

// Events of this thread until `done`, given up after a minute.
template <class Done>
bool processUntil(Done done)
{
    // Handling events, rather than sleeping, is what lets paints and calls queued to this thread
    // happen while the test waits. The result is false when the minute runs out, so callers assert
    // it.
    return qvx::test::processaEventosAte(done, QDeadlineTimer(60000));
}

int whitePixels(const QImage& image)
{
    // Samples one pixel in four in each direction, about a sixteenth of the picture, and adds 1
    // for each that is exactly white; greys from smoothed edges do not count.
    int white = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            white += image.pixelColor(x, y) == Qt::white;
    return white;
}

// A long job's preview holds the pictures of the pages in view and a few around them only,
// drawn off the window's thread, wherever the user goes.
TEST(ReportOutput, PreviewDrawsOnlyThePagesInView)
{
    ReportJob job(QStringLiteral("Lista longa"));
    job.add(listing(QStringLiteral("LISTA"), 1500));
    const int pages = job.pageCount();
    // The job has to be far longer than the number of pictures allowed. An A4 page, 297 mm high,
    // holds at most 29 rows of 10 mm, so 1500 rows need at least 52 pages.
    ASSERT_GT(pages, 40);
    const auto dialog = job.createPreview();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Visualizar impressão - Lista longa"));
    EXPECT_EQ(dialog->pageCount(), pages);
    dialog->show();
    PreviewPages* view = dialog->pagesView();
    // Two pages in view with kAround neighbours on either side make 2 * kAround + 2 pictures; the
    // bound leaves room for one more.
    const int bound = 2 * PreviewPages::kAround + 3;  // at most two pages in view at this size
    // Page 1 has neighbours on one side only, so the page itself and the kAround after it are the
    // least to wait for. The same minimum suits the last page, which is why the loop below can use
    // it at each stop.
    ASSERT_TRUE(processUntil([&] { return view->picturesHeld() >= PreviewPages::kAround + 1; }));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("lbPagina"))->text(), QStringLiteral("Página 1 de %1").arg(pages));

    // Jumps to the middle, the end and back to the start, so pictures left behind have to be
    // dropped each time. Page 1 comes last because the code after the loop works with that page.
    for (int page : {pages / 2, pages, 1}) {
        SCOPED_TRACE(page);
        dialog->setCurrentPage(page);
        EXPECT_EQ(dialog->currentPage(), page);
        ASSERT_TRUE(processUntil([&] { return view->picturesHeld() >= PreviewPages::kAround + 1; }));
        EXPECT_LE(view->picturesHeld(), bound);
    }
    // what the view shows is the page drawn, not its placeholder
    const QImage shown = view->viewport()->grab().toImage();
    EXPECT_LT(whitePixels(shown), whitePixels(job.renderPage(0, 72)) + shown.width() * shown.height() / 16);
    dialog->setZoom(dialog->zoom() * 2);
    ASSERT_TRUE(processUntil([&] { return view->picturesHeld() >= 1; }));
    // Asked once, after the jumps and the zoom, so that the peak is held to the same bound as the
    // counts read at each stop.
    EXPECT_LE(view->mostPicturesHeld(), bound);

    // the keyboard pages through it
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    // sendEvent delivers at once and leaves ownership with the caller, so the events can live on
    // the stack and the page can be checked without running the event loop.
    QCoreApplication::sendEvent(view, &end);
    EXPECT_EQ(dialog->currentPage(), pages);
    QKeyEvent up(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &up);
    EXPECT_EQ(dialog->currentPage(), pages - 1);
}

// A cancel that comes once the last page was painted, while its number is on the dialog,
// still leaves no file: the PDF is asked about again before it replaces anything.
TEST(ReportOutput, ACancelWhileTheLastPageIsShownWritesNoPdf)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("cancelado.pdf"));
    const ReportJob job = chainedJob();
    const int ultima = job.pageCount();
    ASSERT_GT(ultima, 1);
    int vezesNaUltima = 0;
    // The callback answers whether to go on. Pages before the last leave the counter at 0; the
    // first call for page 3 makes it 1 and still returns true; the second makes it 2 and returns
    // false, which has to surface as ReportCancelled.
    EXPECT_THROW(job.writePdf(file,
                              [&](int pagina) {
                                  if (pagina == ultima)
                                      ++vezesNaUltima;
                                  return vezesNaUltima < 2;  // the cancel comes after the last page's first word
                              }),
                 ReportCancelled);
    // Exactly 2: the second question was asked, and nothing was asked again after the refusal.
    EXPECT_EQ(vezesNaUltima, 2);
    EXPECT_FALSE(QFile::exists(file));

    // The same job is written again, so a cancelled attempt must leave it usable.
    job.writePdf(file, [](int) { return true; });
    EXPECT_TRUE(QFile::exists(file));
}

// With a runner, what is printed from the preview is handed to it and the preview goes on
// meanwhile; the end comes back later. A print to a PDF file is written whole, a print the
// runner stops leaves no file. Without one, the preview prints at once.
TEST(ReportOutput, PreviewHandsItsPrintsToTheRunner)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("exportado.pdf"));
    const ReportJob job = chainedJob();
    std::thread::id painter;
    QWidget* over = nullptr;
    QList<PrintPurpose> purposes;
    QList<int> pages;
    // The flag is atomic because the worker thread reads it while this thread sets it. `painter`
    // and `pages` are plain: the worker writes them during a print, and this thread touches them
    // only after the queued `done` has arrived.
    std::atomic<bool> stop{false};
    const auto dialog = job.createPreview(nullptr, {}, [&](QWidget* preview, PrintPurpose purpose, PrintTask task,
                                                            PrintDone done) {
        over = preview;
        purposes << purpose;
        // The task and its callback are moved into the thread, because the runner returns before
        // the painting is over.
        std::thread([&, task = std::move(task), done = std::move(done)] {
            painter = std::this_thread::get_id();
            bool completed = true;
            try {
                task([&](int page) {
                    pages << page;
                    return !stop;
                });
            } catch (const ReportCancelled&) {
                completed = false;
            }
            // `done` goes through the application object's event queue, so it runs on the main
            // thread and only when that thread handles events, never on the worker.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [done, completed] { done(completed); },
                                      Qt::QueuedConnection);
        }).detach();
    });
    QList<bool> finished;
    QObject::connect(dialog.get(), &ReportPreview::printFinished, [&](bool completed) { finished << completed; });

    dialog->printer()->setOutputFileName(file);  // what "print to file" in the print dialog sets
    // Set before printing starts, so the very first question, for page 1, is refused and `pages`
    // ends as {1}.
    stop = true;
    dialog->print();
    // Holds however fast the worker is, since its `done` waits in the queue until processUntil
    // handles events.
    EXPECT_TRUE(dialog->printing());
    dialog->print();  // one at a time
    ASSERT_TRUE(processUntil([&] { return !finished.isEmpty(); }));
    // One single entry, as in `purposes` below: the second print() started nothing.
    EXPECT_EQ(finished, QList<bool>{false});
    EXPECT_EQ(purposes, QList<PrintPurpose>{PrintPurpose::PdfFile});
    EXPECT_EQ(over, dialog.get());
    EXPECT_NE(painter, std::this_thread::get_id());
    EXPECT_EQ(pages, QList<int>{1});
    EXPECT_FALSE(QFile::exists(file));

    stop = false;
    pages.clear();
    dialog->print();
    ASSERT_TRUE(processUntil([&] { return finished.size() == 2; }));
    EXPECT_TRUE(finished.last());
    // the last page is asked about again before the file replaces anything
    EXPECT_EQ(pages, QList<int>({1, 2, 3, 3}));
    expectChainedPages(file);

    // Removed so that the file found at the end can only come from the preview without a runner.
    // That one is checked with no wait, so print() must have finished the file on return.
    QFile::remove(file);
    const auto direct = job.createPreview();
    direct->printer()->setOutputFileName(file);
    direct->print();
    expectChainedPages(file);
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
        const Page laid = job.page(i);
        // The watermark has to be the first item of the page, ahead of the rows, to lie behind
        // them.
        const auto* first = std::get_if<TextItem>(&laid.items.front());
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->lines, QStringList{watermark.text});
        EXPECT_GT(first->font.pointSizeF(), 40);
        // Turned text comes out of the PDF one letter per line.
        const QString page = QString::number(i + 1);
        const QString text = testing::runTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), QStringLiteral("-f"), page,
                                                                            QStringLiteral("-l"), page, pdf, QStringLiteral("-")})
                                 .output;
        // Blanks and line ends are stripped before comparing, so letters spread over lines join up
        // again as SEMVALORFISCAL.
        EXPECT_TRUE(QString(text).remove(QRegularExpression(QStringLiteral("\\s"))).contains(QStringLiteral("SEMVALORFISCAL")))
            << text.toStdString();
    }
}

TEST(ReportOutput, PicturesAndFramesArePaintedWhereTheLayoutPutsThem)
{
    QImage logo(20, 10, QImage::Format_RGB32);
    logo.fill(QColor(200, 0, 0));
    // The 10 mm margins shift band positions on the page: the picture covers x 10 to 50 and y 20
    // to 40 mm, the frame x 60 to 80 and y 10 to 30, and the rule lies at y 35.
    Document document(PageFormat::custom(100, 50).setMargins({10, 10, 10, 10}));
    Band& band = document.addTitle(30);
    band.image(QRectF(0, 0, 40, 40), logo);  // keeps its 2:1 shape, centred: 40 x 20 from y 10
    band.frame(QRectF(50, 0, 20, 20)).border(0).fill(QColor(0, 0, 200));
    band.rule(25).width(0.5);
    ReportJob job;
    job.add(document);
    const QImage page = job.renderPage(0, 254);  // 10 dots per mm
    EXPECT_EQ(page.size(), QSize(1000, 500));
    // At 10 dots per mm, (300, 250) is 30 x 25 mm, inside the picture, while (300, 150) is in the
    // blank its box keeps above it. (700, 200) is the middle of the frame.
    EXPECT_EQ(page.pixelColor(300, 250), QColor(200, 0, 0));
    EXPECT_EQ(page.pixelColor(300, 150), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(700, 200), QColor(0, 0, 200));
    // x 500 is just past the picture's right edge, so the black there is the rule's. x 950 lies in
    // the right margin, which starts at 900, and the rule must not reach it.
    EXPECT_EQ(page.pixelColor(500, 351), QColor(Qt::black));
    EXPECT_EQ(page.pixelColor(950, 351), QColor(Qt::white));
}

}  // namespace
}  // namespace qvx::report
