#pragma once
// A job's print preview that draws only the pages in view and a few around them, on a worker,
// so that a report of thousands of pages opens at once and holds the memory of a handful.
// The user pages through it, zooms and prints from it (to a printer or to a PDF file).

#include <QAbstractScrollArea>
#include <QDialog>
#include <QImage>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <vector>

#include "platform/report/page.h"
#include "platform/report/report_job.h"

class QLabel;
class QPrinter;

namespace qvx::report {

class PreviewPages;

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    // `printer` is the preview's, set up for the job's first page; the preview owns it.
    ReportPreview(std::shared_ptr<const PageStore> pages, std::unique_ptr<QPrinter> printer,
                  const QString& title, const QStringList& keywords, const PrintRunner& runner,
                  QWidget* parent = nullptr);
    ~ReportPreview() override;

    QPrinter* printer() const { return printer_.get(); }
    int pageCount() const;
    // The page at the middle of the view, from 1.
    int currentPage() const;
    void setCurrentPage(int page);
    // Pixels per millimetre; "fit to width" sets it from the view's width.
    double zoom() const;
    void setZoom(double pixelsPerMm);
    void fitWidth();
    PreviewPages* pagesView() const { return view_; }

    // Prints the job on printer() as it is set up now (a PDF file when it names one), through
    // the runner when there is one; "Imprimir" asks the print dialog first. Nothing happens
    // while an earlier print is still running.
    void print();
    bool printing() const { return printing_; }
    // "<title>.pdf" in `folder` (the title's characters a file name cannot hold made "_"): the
    // name a print to a file proposes, in the home folder, and takes in a folder chosen as the file.
    QString pdfFileIn(const QString& folder) const;

signals:
    // A print has ended: completed, or stopped (by the user, an error).
    void printFinished(bool completed);

private:
    void askAndPrint();
    void showPosition();

    std::shared_ptr<const PageStore> pages_;
    std::unique_ptr<QPrinter> printer_;
    QString title_;
    QStringList keywords_;
    PrintRunner runner_;
    PreviewPages* view_ = nullptr;
    QLabel* position_ = nullptr;
    bool printing_ = false;
};

// The pages stacked one under the other. A page scrolled into view is drawn on a worker and
// shown when ready ("Preparando a visualização… página N" until then); pictures of pages
// scrolled away are dropped.
class PreviewPages : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PreviewPages(std::shared_ptr<const PageStore> pages, QWidget* parent = nullptr);

    double zoom() const { return zoom_; }
    void setZoom(double pixelsPerMm);
    void fitWidth();
    int currentPage() const;  // from 1
    void setCurrentPage(int page);
    // The page pictures held now and the most ever held at once.
    int picturesHeld() const { return int(pictures_.size()); }
    int mostPicturesHeld() const { return mostHeld_; }
    // The bytes of the pictures held now, and the most ever held at once.
    qint64 bytesHeld() const;
    qint64 mostBytesHeld() const { return mostBytesHeld_; }
    // Pages beyond those in view kept drawn on each side, and the bytes their pictures may hold
    // in all (those in view are always drawn).
    static constexpr int kAround = 2;
    static constexpr qint64 kBytesAround = 48ll * 1024 * 1024;

signals:
    void moved();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Range {
        int first = 0, last = -1;
    };
    Range inView() const;
    QRectF pageRect(int index) const;  // in the viewport
    void updateScroll();
    void keepAndRequest();
    void drawNext();
    qint64 pictureBytes(int index) const;  // the picture of a page at the zoom now

    std::shared_ptr<const PageStore> pages_;
    std::vector<double> topsMm_;  // each page's top in the column, mm
    double heightMm_ = 0, widthMm_ = 0;
    double zoom_ = 3;             // pixels per mm
    bool fitted_ = true;
    std::map<int, QImage> pictures_;
    int drawing_ = -1;            // the page on the worker
    int mostHeld_ = 0;
    qint64 mostBytesHeld_ = 0;
    quint64 generation_ = 0;      // drawings made at an older zoom are dropped
};

}  // namespace qvx::report
