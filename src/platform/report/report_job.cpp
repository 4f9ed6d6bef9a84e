/*
 * Takes laid-out pages to a printer, a preview, a PDF or a picture. ReportJob collects them in a
 * shared PageStore that is copied before a change if someone else holds it; its output methods
 * pass that store to paintPages and writePdfPages, which the preview calls as well. Both take one
 * page at a time from the store, set the paper for it where it can change and hand it to
 * paintPage, asking the progress function whether to go on. A refusal becomes ReportCancelled,
 * failures found here become ReportError with a text for the user.
 */
#include "platform/report/report_job.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/files/whole_file.h"
#include "platform/prompt.h"
#include "platform/report/document_layout.h"
#include "platform/report/page_output.h"
#include "platform/report/page_painter.h"
#include "platform/report/report_error.h"
#include "platform/report/report_preview.h"

namespace qvx::report {
namespace {

// About 47.24 dots per millimetre (1200 / 25.4), the scale at which writePdfPages paints.
constexpr int kPdfResolution = 1200;

// QPageSize is given upright and the orientation turns it: 297 by 210 becomes 210 by 297 with
// Landscape. Margins are zero, since page positions count from the paper's corner.
QPageLayout pageLayout(const QSizeF& size)
{
    const bool landscape = size.width() > size.height();
    const QSizeF portrait = landscape ? size.transposed() : size;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

QString xmlEscaped(const QString& text) { return text.toHtmlEscaped(); }

// Document metadata for readers that look for the keywords in the PDF's XMP packet.
QByteArray xmpMetadata(const QString& title, const QStringList& keywords)
{
    QString subjects;
    for (const QString& keyword : keywords)
        subjects += QStringLiteral("<rdf:li>%1</rdf:li>").arg(xmlEscaped(keyword));
    // The three-argument arg fills the places in one pass, so a title that contains "%2" stays as
    // typed. The subjects were escaped one by one and must not be escaped again.
    const QString xmp =
        QStringLiteral(
            "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
            "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
            "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
            "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' "
            "xmlns:pdf='http://ns.adobe.com/pdf/1.3/' xmlns:xmp='http://ns.adobe.com/xap/1.0/'>\n"
            "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt></dc:title>\n"
            "<dc:subject><rdf:Bag>%2</rdf:Bag></dc:subject>\n"
            "<pdf:Keywords>%3</pdf:Keywords>\n"
            "<pdf:Producer>Quorvix</pdf:Producer>\n"
            "<xmp:CreatorTool>Quorvix</xmp:CreatorTool>\n"
            "</rdf:Description>\n"
            "</rdf:RDF>\n"
            "</x:xmpmeta>\n"
            "<?xpacket end='w'?>")
            .arg(xmlEscaped(title), subjects, xmlEscaped(keywords.join(QStringLiteral(", "))));
    return xmp.toUtf8();
}

QPrinterInfo findPrinter(const QString& name)
{
    if (name.trimmed().isEmpty()) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            throw ReportError(QStringLiteral("Nenhuma impressora padrão configurada neste computador."));
        return info;
    }
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull())
        throw ReportError(QStringLiteral("Impressora \"%1\" não encontrada neste computador.").arg(name));
    return info;
}

// Compares the turned sheets with half a millimetre of play, so that slightly rounded sizes still
// match: 210 and 210.3 are the same, 210 by 297 and 297 by 210 are not.
bool samePaper(const QPageLayout& a, const QPageLayout& b)
{
    const QSizeF d = a.fullRect(QPageLayout::Millimeter).size() - b.fullRect(QPageLayout::Millimeter).size();
    return std::abs(d.width()) < 0.5 && std::abs(d.height()) < 0.5;
}

// A printer that cannot change its paper in the middle of a job (the preview) gets the
// page scaled down to fit the paper it has.
void paintFitted(QPainter& painter, const Page& page, QPrinter& printer)
{
    const QSizeF paper = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
    const double dotsPerMm = printer.resolution() / 25.4;
    // The smaller ratio keeps the whole page on the paper: A4 on a 148 by 210 sheet gives
    // min(0.705, 0.707) = 0.705. A page smaller than its paper is enlarged by the same rule.
    const double scale = std::min(paper.width() / page.size.width(), paper.height() / page.size.height());
    if (std::abs(scale - 1) < 0.005) {
        paintPage(painter, page, dotsPerMm);
        return;
    }
    painter.save();
    painter.scale(scale, scale);
    paintPage(painter, page, dotsPerMm);
    painter.restore();
}

PrintRunner& defaultRunner()
{
    static PrintRunner runner;
    return runner;
}

}  // namespace

void setDefaultPrintRunner(PrintRunner runner) { defaultRunner() = std::move(runner); }

void paintPages(const PageStore& pages, QPrinter& printer, const PageProgress& progress)
{
    if (pages.empty())
        return;
    if (!printer.paintingActive()) {
        // Full page puts the origin at the paper's corner instead of the printable area's; this
        // and the first paper must be set before begin starts the job.
        printer.setFullPage(true);
        printer.setPageLayout(pageLayout(pages.pageSize(0)));
    }
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError(QStringLiteral("Não foi possível iniciar a impressão em \"%1\".").arg(printer.printerName()));
    // The preview records the pages as pictures on one paper.
    const bool fixedPaper = printer.paintEngine() && printer.paintEngine()->type() == QPaintEngine::Picture;
    for (int i = 0; i < pages.size(); ++i) {
        // Asked before the page is painted, with numbers from 1. abort comes before end, which
        // would otherwise complete the job in the queue.
        if (progress && !progress(i + 1)) {
            if (!fixedPaper)
                printer.abort();
            painter.end();
            throw ReportCancelled();
        }
        const Page page = pages.at(i);
        if (i > 0) {
            // The layout goes in before newPage, because it applies to the page that newPage
            // opens.
            const QPageLayout layout = pageLayout(page.size);
            if (!fixedPaper && !samePaper(printer.pageLayout(), layout))
                printer.setPageLayout(layout);
            printer.newPage();
        }
        paintFitted(painter, page, printer);
    }
    painter.end();
}

// Laid out in memory first, so that the file is written whole or not at all, under a temporary
// name renamed into place. The last page is told once it is painted, so that a cancel that came
// while it was painted still leaves no file.
void writePdfPages(const PageStore& pages, const QString& title, const QStringList& keywords,
                   const QString& fileName, const PageProgress& progress)
{
    if (pages.empty())
        throw ReportError(QStringLiteral("Não há páginas para gravar no PDF \"%1\".").arg(fileName));
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    const int last = pages.size() - 1;
    {
        // This block closes the writer and painter before the buffer is read, so that the PDF in
        // it is complete.
        QPdfWriter writer(&pdf);
        writer.setResolution(kPdfResolution);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Quorvix"));
        writer.setDocumentXmpMetadata(xmpMetadata(title, keywords));
        writer.setPageLayout(pageLayout(pages.pageSize(0)));
        QPainter painter;
        if (!painter.begin(&writer))
            throw ReportError(QStringLiteral("Não foi possível gravar o PDF \"%1\".").arg(fileName));
        const double dotsPerMm = kPdfResolution / 25.4;
        for (int i = 0; i <= last; ++i) {
            // For three pages, progress hears 1 and 2 before they are painted, 3 once it is
            // painted and 3 again just before the file is put in place, so it must accept the last
            // number twice.
            if (i < last && progress && !progress(i + 1))
                throw ReportCancelled();
            const Page page = pages.at(i);
            if (i > 0) {
                writer.setPageLayout(pageLayout(page.size));
                writer.newPage();
            }
            paintPage(painter, page, dotsPerMm);
        }
        painter.end();
        if (progress && !progress(last + 1))
            throw ReportCancelled();
    }
    try {
        // asked again once the file is complete, before it replaces the old one: a cancel that
        // came while the last page was shown leaves no file
        files::writeWholeFile(QFile::encodeName(fileName).toStdString(),
                              std::string_view(pdf.data().constData(), pdf.data().size()), [&] {
                                  if (progress && !progress(last + 1))
                                      throw ReportCancelled();
                              });
    } catch (const files::WholeFileError& e) {
        // ReportCancelled from the function above is not a WholeFileError, so this handler leaves
        // it unchanged.
        throw ReportError(
            QStringLiteral("Não foi possível gravar o PDF \"%1\": %2.").arg(fileName, QString::fromStdString(e.reason())));
    }
}

QImage pageImage(const Page& page, double dotsPerMm)
{
    // At least one pixel each way, since a QImage without size cannot be painted on. A4 at 150 dpi
    // gives 1240 by 1754.
    QImage image(qMax(1, qRound(page.size.width() * dotsPerMm)), qMax(1, qRound(page.size.height() * dotsPerMm)),
                 QImage::Format_RGB32);
    // Qt turns point sizes into pixels by the image's resolution, so it is set before the painter
    // starts.
    const int dotsPerMeter = qRound(dotsPerMm * 1000);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, page, dotsPerMm);
    return image;
}

ReportJob::ReportJob() : pages_(std::make_shared<PageStore>()) {}

ReportJob::ReportJob(const QString& title) : ReportJob() { title_ = title; }

// With a count of 1 the store is changed in place; otherwise the job moves to its own copy and the
// other holders read on undisturbed, also on a worker. Changes to the pages must come through
// here.
PageStore& ReportJob::pagesToChange()
{
    // a preview (or a copy of the job) keeps the pages it was given
    if (pages_.use_count() > 1)
        pages_ = std::make_shared<PageStore>(*pages_);
    return *pages_;
}

void ReportJob::add(const Document& document, const PageProgress& progress)
{
    // Laid out into a store of its own, so that an exception halfway leaves the job's pages as
    // they were.
    PageStore laid;
    layoutDocument(document, laid, progress);
    add(std::move(laid));
}

void ReportJob::add(std::vector<Page> pages)
{
    PageStore& store = pagesToChange();
    for (const Page& page : pages)
        store.append(page);
}

void ReportJob::add(PageStore pages) { pagesToChange().append(std::move(pages)); }

// Decodes every page at once, so a long report takes much memory; page() decodes one.
std::vector<Page> ReportJob::pages() const
{
    std::vector<Page> all;
    for (int i = 0; i < pages_->size(); ++i)
        all.push_back(pages_->at(i));
    return all;
}

void ReportJob::writePdf(const QString& fileName, const PageProgress& progress) const
{
    writePdfPages(*pages_, title_, keywords_, fileName, progress);
}

QImage ReportJob::renderPage(int index, int dpi) const { return pageImage(page(index), dpi / 25.4); }

void ReportJob::print(const PrintSettings& settings) const
{
    const QPrinterInfo info = findPrinter(settings.printerName);
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(title_);
    printer.setCopyCount(std::max(1, settings.copies));
    // Set only when the printer reports that mode; otherwise its own duplex setting stays.
    if (info.supportedDuplexModes().contains(QPrinter::DuplexNone))
        printer.setDuplex(QPrinter::DuplexNone);
    paintPages(*pages_, printer);
}

void ReportJob::printTo(QPrinter& printer) const { paintPages(*pages_, printer); }

std::unique_ptr<ReportPreview> ReportJob::createPreview(QWidget* parent, const PrintSettings& settings,
                                                       const PrintRunner& runner) const
{
    // findPrinter throws when there is no default printer, so a blank name skips it and the
    // preview still opens on a computer without one.
    auto printer = settings.printerName.trimmed().isEmpty()
                       ? std::make_unique<QPrinter>(QPrinter::HighResolution)
                       : std::make_unique<QPrinter>(findPrinter(settings.printerName), QPrinter::HighResolution);
    printer->setDocName(title_);
    printer->setCopyCount(std::max(1, settings.copies));
    printer->setFullPage(true);
    if (!pages_->empty())
        printer->setPageLayout(pageLayout(pages_->pageSize(0)));
    auto dialog = std::make_unique<ReportPreview>(pages_, std::move(printer), title_, keywords_,
                                                  runner ? runner : defaultRunner(), parent);
    dialog->setWindowTitle(title_.isEmpty() ? QStringLiteral("Visualizar impressão")
                                            : QStringLiteral("Visualizar impressão - %1").arg(title_));
    return dialog;
}

void ReportJob::preview(QWidget* parent, const PrintSettings& settings, const PrintRunner& runner) const
{
    const auto dialog = createPreview(parent, settings, runner);
    dialog->exec();
}

}  // namespace qvx::report
