#pragma once
// One print job: one or more documents laid out one after the other, each numbering its
// own pages, sent to a printer, a print preview, a PDF file or pictures.

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/report/document.h"
#include "platform/report/document_layout.h"
#include "platform/report/page.h"
#include "platform/report/page_store.h"

class QPrinter;
class QWidget;

namespace qvx::report {

struct PrintSettings {
    QString printerName;  // a CUPS queue; empty: the default printer
    int copies = 1;
};

class ReportPreview;

// What is printed from a preview: its pages on a printer, or in a PDF file.
enum class PrintPurpose { Printer, PdfFile };
// A print from the preview, handed to whoever runs it elsewhere (beside the window, under a
// progress dialog): `task` paints the pages, telling `progress` of each one, and throws
// ReportCancelled when `progress` stops it, ReportError when it fails; it owns all it reads,
// so it may outlive the preview. `over` is the preview, for the runner's dialog. The runner
// returns at once and calls `done` later on the window's thread, with false when the task
// was stopped or failed (the runner shows why).
using PrintTask = std::function<void(const PageProgress& progress)>;
using PrintDone = std::function<void(bool completed)>;
using PrintRunner = std::function<void(QWidget* over, PrintPurpose purpose, PrintTask task, PrintDone done)>;

// The runner of every preview made without one of its own (the program sets the one that prints
// beside the window under its progress dialog); unset, a preview prints at once.
void setDefaultPrintRunner(PrintRunner runner);

class ReportJob {
public:
    ReportJob();
    explicit ReportJob(const QString& title);

    // The job's name in the printer queue and the PDF's title.
    void setTitle(const QString& title) { title_ = title; }
    const QString& title() const { return title_; }
    void setKeywords(const QStringList& keywords) { keywords_ = keywords; }
    const QStringList& keywords() const { return keywords_; }

    // Lays the document out now (its data sources are read during the call) and appends
    // its pages. Throws ReportError when an element cannot be drawn, ReportCancelled (the job
    // unchanged) when `progress` stops it.
    void add(const Document& document, const PageProgress& progress = {});
    // Appends pages laid out elsewhere (by layoutDocument on a worker thread).
    void add(std::vector<Page> pages);
    void add(PageStore pages);

    int pageCount() const { return pages_->size(); }
    // The pages are kept encoded (page_store.h): each is decoded when asked for.
    Page page(int index) const { return pages_->at(index); }
    std::vector<Page> pages() const;
    const PageStore& store() const { return *pages_; }

    // Written whole or not at all. Throws ReportError when there is nothing to write or the
    // file cannot be written, ReportCancelled (no file touched) when `progress`, told of
    // each page as it is painted, stops it.
    void writePdf(const QString& fileName, const PageProgress& progress = {}) const;
    // A page as a white picture at the given resolution.
    QImage renderPage(int index, int dpi = 150) const;
    // Throws ReportError when the printer does not exist or cannot be started.
    void print(const PrintSettings& settings) const;
    // Paints every page on a printer that is already set up (page sizes are set per page).
    void printTo(QPrinter& printer) const;
    // A print preview of the job (see report_preview.h), sharing the job's pages; it draws
    // only the pages in view. With a runner (the default one when none is given), what the
    // user prints from it is painted through the runner; a print to a PDF file is written
    // whole or not at all, as writePdf does.
    std::unique_ptr<ReportPreview> createPreview(QWidget* parent = nullptr, const PrintSettings& settings = {},
                                                 const PrintRunner& runner = {}) const;
    // Shows the preview modally; the user may print from it.
    void preview(QWidget* parent = nullptr, const PrintSettings& settings = {}, const PrintRunner& runner = {}) const;

private:
    QString title_;
    QStringList keywords_;
    // what the job's previews and copies share; copied before a change
    std::shared_ptr<PageStore> pages_;
    PageStore& pagesToChange();
};

}  // namespace qvx::report
