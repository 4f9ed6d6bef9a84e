/*
 * Shows a job's pages in one scrolling column and prints them. PreviewPages keeps the layout in
 * millimetres and turns it into pixels with the zoom; scrolling, resizing and zooming lead to
 * keepAndRequest, which drops pictures out of reach and calls drawNext. That draws one page on a
 * worker, and its completion stores the picture, repaints and asks for the next, so the paint
 * event works with pictures already made. ReportPreview puts buttons around the view and passes
 * prints to the runner, or paints them itself when it has none.
 */
#include "platform/report/report_preview.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/ao_lado.h"
#include "platform/prompt.h"
#include "platform/report/page_output.h"
#include "platform/report/report_error.h"

namespace qvx::report {
namespace {

constexpr double kGapMm = 6;      // around and between the pages
constexpr double kMinZoom = 0.5;  // pixels per mm
// An A4 page, 210 mm wide, runs from 105 to 2520 pixels across.
constexpr double kMaxZoom = 12;

// A printer like the preview's for a worker to paint on: the preview's own stays with it.
std::unique_ptr<QPrinter> printerLike(const QPrinter& model)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(model.printerName());
    auto copy = info.isNull() ? std::make_unique<QPrinter>(QPrinter::HighResolution)
                              : std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    copy->setOutputFormat(model.outputFormat());
    // Giving QPrinter an empty name means no file and would undo a PDF output format set just
    // above.
    if (!model.outputFileName().isEmpty())
        copy->setOutputFileName(model.outputFileName());
    copy->setDocName(model.docName());
    copy->setCopyCount(model.copyCount());
    copy->setCollateCopies(model.collateCopies());
    copy->setDuplex(model.duplex());
    copy->setColorMode(model.colorMode());
    copy->setFullPage(true);
    copy->setPageLayout(model.pageLayout());
    return copy;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Buttons in a QDialog would otherwise take the Enter key as a default button.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// ---- PreviewPages ---------------------------------------------------------------------------

PreviewPages::PreviewPages(std::shared_ptr<const PageStore> pages, QWidget* parent)
    : QAbstractScrollArea(parent), pages_(std::move(pages))
{
    setObjectName(QStringLiteral("pgPaginas"));
    // Two A4 pages get tops of 6 and 309 and a height of 612. The tops rise from page to page,
    // which the binary searches below depend on.
    double y = kGapMm;
    topsMm_.reserve(size_t(pages_->size()));
    for (int i = 0; i < pages_->size(); ++i) {
        const QSizeF size = pages_->pageSize(i);
        topsMm_.push_back(y);
        y += size.height() + kGapMm;
        widthMm_ = std::max(widthMm_, size.width());
    }
    heightMm_ = y;
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

PreviewPages::Range PreviewPages::inView() const
{
    if (topsMm_.empty() || zoom_ <= 0)
        return {};
    const double fromMm = verticalScrollBar()->value() / zoom_;
    const double toMm = (verticalScrollBar()->value() + viewport()->height()) / zoom_;
    // The page before the first top beyond a position is the one there. With tops 6 and 309 and a
    // view from 305 to 500 mm, the search gives indexes 0 and 1; page 0 ended at 303, so first
    // moves on to 1.
    const auto first = std::upper_bound(topsMm_.begin(), topsMm_.end(), fromMm);
    const auto last = std::upper_bound(topsMm_.begin(), topsMm_.end(), toMm);
    Range r;
    r.first = std::max(0, int(first - topsMm_.begin()) - 1);
    r.last = std::max(r.first, int(last - topsMm_.begin()) - 1);
    // the gap above a page's top belongs to the page before it
    if (fromMm > topsMm_[size_t(r.first)] + pages_->pageSize(r.first).height() && r.first < r.last)
        ++r.first;
    return r;
}

QRectF PreviewPages::pageRect(int index) const
{
    const QSizeF size = pages_->pageSize(index) * zoom_;
    const double columnWidth = (widthMm_ + 2 * kGapMm) * zoom_;
    // A column that fits is centred in the view; a wider one is shifted by the scroll position.
    // Either way narrower pages sit in the middle of the widest.
    const double left = columnWidth <= viewport()->width() ? (viewport()->width() - size.width()) / 2
                                                           : (columnWidth - size.width()) / 2 - horizontalScrollBar()->value();
    return QRectF(QPointF(left, topsMm_[size_t(index)] * zoom_ - verticalScrollBar()->value()), size);
}

void PreviewPages::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const Range r = inView();
    for (int i = r.first; i <= r.last; ++i) {
        const QRectF rect = pageRect(i);
        const auto picture = pictures_.find(i);
        // A missing or null picture gets the placeholder; no page is rendered here, so scrolling
        // does not wait for one.
        if (picture != pictures_.end() && !picture->second.isNull()) {
            painter.drawImage(rect, picture->second);
        } else {
            painter.fillRect(rect, Qt::white);
            painter.setPen(Qt::darkGray);
            painter.drawText(rect, Qt::AlignCenter, QStringLiteral("Preparando a visualização… página %1").arg(i + 1));
        }
        painter.setPen(Qt::black);
        painter.drawRect(rect.adjusted(-0.5, -0.5, 0.5, 0.5));
    }
}

void PreviewPages::updateScroll()
{
    const int height = int(std::ceil(heightMm_ * zoom_));
    const int width = int(std::ceil((widthMm_ + 2 * kGapMm) * zoom_));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
}

void PreviewPages::setZoom(double pixelsPerMm)
{
    // Cleared before the early return, so that choosing a zoom ends the fit to width even if the
    // zoom stays the same; fitWidth sets it again afterwards.
    fitted_ = false;
    const double zoom = std::clamp(pixelsPerMm, kMinZoom, kMaxZoom);
    if (std::abs(zoom - zoom_) < 1e-6)
        return;
    // the same spot stays at the view's middle; a view at the top (as it opens) stays there
    const bool atTop = verticalScrollBar()->value() == 0;
    // Needs the old zoom, so it comes before the assignment. With zoom 2, value 400 and a view 600
    // high the middle is 350 mm, and zoom 4 scrolls to 350 * 4 - 300 = 1100.
    const double middleMm = (verticalScrollBar()->value() + viewport()->height() / 2.0) / zoom_;
    zoom_ = zoom;
    // A picture still being drawn at the old zoom is thrown away on arrival, because its
    // generation no longer matches.
    ++generation_;
    pictures_.clear();
    updateScroll();
    verticalScrollBar()->setValue(atTop ? 0 : int(middleMm * zoom_ - viewport()->height() / 2.0));
    // Called here as well, because scrollContentsBy does not run when the scroll value stays the
    // same.
    keepAndRequest();
    viewport()->update();
}

void PreviewPages::fitWidth()
{
    if (widthMm_ <= 0)
        return;
    // A4 with its gaps is 222 mm: a view 889 wide gives 888 / 222 = 4. The spare pixel leaves room
    // for the rounding up in updateScroll, which could otherwise bring sideways scrolling.
    setZoom((viewport()->width() - 1) / (widthMm_ + 2 * kGapMm));
    fitted_ = true;
}

// Counted from 1, by the page at the view's middle; a gap counts towards the page above it, and 0
// means no pages.
int PreviewPages::currentPage() const
{
    if (topsMm_.empty())
        return 0;
    const double middleMm = (verticalScrollBar()->value() + viewport()->height() / 2.0) / zoom_;
    const auto at = std::upper_bound(topsMm_.begin(), topsMm_.end(), middleMm);
    return std::max(1, int(at - topsMm_.begin()));
}

void PreviewPages::setCurrentPage(int page)
{
    if (topsMm_.empty())
        return;
    // Out-of-range numbers are clamped, so the buttons and keys may step past either end. The view
    // stops half a gap above the page: page 2 of an A4 report at zoom 4 scrolls to (309 - 3) * 4 =
    // 1224.
    const int index = std::clamp(page, 1, int(topsMm_.size())) - 1;
    verticalScrollBar()->setValue(int((topsMm_[size_t(index)] - kGapMm / 2) * zoom_));
}

void PreviewPages::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (fitted_)
        fitWidth();
    // Needed even after fitWidth, because setZoom returns early when the zoom is unchanged
    // although the view's height may have changed.
    updateScroll();
    keepAndRequest();
}

void PreviewPages::scrollContentsBy(int, int)
{
    keepAndRequest();
    viewport()->update();
    Q_EMIT moved();
}

void PreviewPages::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        setZoom(zoom_ * (event->angleDelta().y() > 0 ? 1.25 : 0.8));
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void PreviewPages::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageDown: setCurrentPage(currentPage() + 1); break;
    case Qt::Key_PageUp: setCurrentPage(currentPage() - 1); break;
    case Qt::Key_Home: setCurrentPage(1); break;
    case Qt::Key_End: setCurrentPage(int(topsMm_.size())); break;
    case Qt::Key_Plus: setZoom(zoom_ * 1.25); break;
    case Qt::Key_Minus: setZoom(zoom_ * 0.8); break;
    // Other keys are left without accept here, so Escape can still reach the dialog.
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    event->accept();
}

// The pictures of pages out of reach are dropped; the missing ones in reach are drawn.
void PreviewPages::keepAndRequest()
{
    const Range r = inView();
    if (r.last < r.first)
        return;
    const int from = r.first - kAround, to = r.last + kAround;
    for (auto it = pictures_.begin(); it != pictures_.end();)
        it = it->first < from || it->first > to ? pictures_.erase(it) : std::next(it);
    // the pages around, farthest first, beyond what they may hold
    qint64 around = 0;
    for (const auto& [index, picture] : pictures_)
        if (index < r.first || index > r.last)
            around += picture.sizeInBytes();
    // Goes inwards from the farthest distance, the page below before the one above, until the rest
    // fit. Pages in view are neither counted nor dropped, however large.
    for (int d = kAround; d >= 1 && around > kBytesAround; --d)
        for (int i : {r.last + d, r.first - d}) {
            const auto it = pictures_.find(i);
            if (around > kBytesAround && it != pictures_.end()) {
                around -= it->second.sizeInBytes();
                pictures_.erase(it);
            }
        }
    drawNext();
}

qint64 PreviewPages::bytesHeld() const
{
    qint64 bytes = 0;
    for (const auto& [index, picture] : pictures_)
        bytes += picture.sizeInBytes();
    return bytes;
}

// Foretells what pageImage will allocate, so the rounding and the 4 bytes per pixel must follow
// it. A4 at zoom 4 on a screen with ratio 1 takes 840 * 1188 * 4 = 3,991,680 bytes.
qint64 PreviewPages::pictureBytes(int index) const
{
    const double dotsPerMm = zoom_ * devicePixelRatioF();
    const QSizeF size = pages_->pageSize(index);
    return qint64(std::max(1.0, std::round(size.width() * dotsPerMm))) *
           qint64(std::max(1.0, std::round(size.height() * dotsPerMm))) * 4;
}

// One page at a time on a worker, those in view first; those around only while the pictures
// held stay within kBytesAround (at the largest zoom one A4 page is some 35 MB).
void PreviewPages::drawNext()
{
    // One worker at a time: its completion calls this again, so a request made meanwhile is not
    // lost.
    if (drawing_ >= 0)
        return;
    const Range r = inView();
    if (r.last < r.first)
        return;
    int next = -1;
    for (int i = r.first; i <= r.last && next < 0; ++i)
        if (!pictures_.count(i))
            next = i;
    if (next < 0) {
        qint64 bytesInView = 0;
        for (int i = r.first; i <= r.last; ++i)
            bytesInView += pictureBytes(i);
        // Every page in view has its entry by now, so the remainder stands for what the pages
        // around hold. Testing against the spare room avoids drawing a picture that keepAndRequest
        // would drop again.
        const qint64 spare = kBytesAround - (bytesHeld() - bytesInView);
        for (int d = 1; d <= kAround && next < 0; ++d)
            for (int i : {r.last + d, r.first - d})
                if (next < 0 && i >= 0 && i < int(topsMm_.size()) && !pictures_.count(i) && pictureBytes(i) <= spare)
                    next = i;
    }
    if (next < 0)
        return;
    drawing_ = next;
    const double ratio = devicePixelRatioF();
    const double dotsPerMm = zoom_ * ratio;
    const quint64 generation = generation_;
    auto picture = std::make_shared<QImage>();
    // The work function holds copies and shared pointers and not the widget, so zooming or
    // scrolling meanwhile does not disturb it; the second function alone changes the widget's
    // state.
    ExecutaAoLado(
        this,
        [pages = pages_, next, dotsPerMm, ratio, picture] {
            *picture = pageImage(pages->at(next), dotsPerMm);
            picture->setDevicePixelRatio(ratio);
        },
        [this, next, generation, picture](std::exception_ptr) {
            // Cleared first and whatever the result, or the drawNext at the end would return at
            // once and drawing would stop.
            drawing_ = -1;
            const Range r = inView();
            // a page that could not be drawn stays white
            if (generation == generation_ && next >= r.first - kAround && next <= r.last + kAround) {
                // A failed page is stored as a null picture: its entry keeps drawNext from trying
                // it again and again.
                pictures_[next] = std::move(*picture);
                mostHeld_ = std::max(mostHeld_, int(pictures_.size()));
                mostBytesHeld_ = std::max(mostBytesHeld_, bytesHeld());
                viewport()->update();
            }
            drawNext();
        });
}

// ---- ReportPreview --------------------------------------------------------------------------

ReportPreview::ReportPreview(std::shared_ptr<const PageStore> pages, std::unique_ptr<QPrinter> printer,
                             const QString& title, const QStringList& keywords, const PrintRunner& runner,
                             QWidget* parent)
    : QDialog(parent), pages_(std::move(pages)), printer_(std::move(printer)), title_(title), keywords_(keywords),
      runner_(runner)
{
    setObjectName(QStringLiteral("frmVisualizaImpressao"));
    // Takes the member, since the parameter was moved from. The dialog, as parent, deletes the
    // view and the other widgets.
    view_ = new PreviewPages(pages_, this);
    position_ = new QLabel(this);
    position_->setObjectName(QStringLiteral("lbPagina"));

    auto* first = button(this, "btPrimeira", QStringLiteral("Primeira"));
    auto* previous = button(this, "btAnterior", QStringLiteral("Anterior"));
    auto* next = button(this, "btProxima", QStringLiteral("Próxima"));
    auto* last = button(this, "btUltima", QStringLiteral("Última"));
    auto* smaller = button(this, "btReduzir", QStringLiteral("Reduzir"));
    auto* larger = button(this, "btAmpliar", QStringLiteral("Ampliar"));
    auto* fit = button(this, "btLargura", QStringLiteral("Largura da página"));
    auto* printButton = button(this, "btImprimir", QStringLiteral("Imprimir…"));
    auto* close = button(this, "btFechar", QStringLiteral("Fechar"));
    connect(first, &QPushButton::clicked, this, [this] { setCurrentPage(1); });
    connect(previous, &QPushButton::clicked, this, [this] { setCurrentPage(currentPage() - 1); });
    connect(next, &QPushButton::clicked, this, [this] { setCurrentPage(currentPage() + 1); });
    connect(last, &QPushButton::clicked, this, [this] { setCurrentPage(pageCount()); });
    connect(smaller, &QPushButton::clicked, this, [this] { setZoom(zoom() * 0.8); });
    connect(larger, &QPushButton::clicked, this, [this] { setZoom(zoom() * 1.25); });
    connect(fit, &QPushButton::clicked, this, &ReportPreview::fitWidth);
    connect(printButton, &QPushButton::clicked, this, &ReportPreview::askAndPrint);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(view_, &PreviewPages::moved, this, &ReportPreview::showPosition);

    auto* bar = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(previous)})
        bar->addWidget(w);
    bar->addWidget(position_);
    for (QPushButton* b : {next, last, smaller, larger, fit})
        bar->addWidget(b);
    bar->addStretch();
    bar->addWidget(printButton);
    bar->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(view_, 1);

    // within a 1024×768 screen
    resize(980, 700);
    // The page and zoom keys are handled by the view, so it gets the focus.
    view_->setFocus();
    showPosition();
}

ReportPreview::~ReportPreview() = default;

int ReportPreview::pageCount() const { return pages_->size(); }
int ReportPreview::currentPage() const { return view_->currentPage(); }
void ReportPreview::setCurrentPage(int page) { view_->setCurrentPage(page); }
double ReportPreview::zoom() const { return view_->zoom(); }
void ReportPreview::setZoom(double pixelsPerMm) { view_->setZoom(pixelsPerMm); }
void ReportPreview::fitWidth() { view_->fitWidth(); }

void ReportPreview::showPosition()
{
    position_->setText(QStringLiteral("Página %1 de %2").arg(currentPage()).arg(pageCount()));
}

QString ReportPreview::pdfFileIn(const QString& folder) const
{
    QString name = title_.trimmed();
    // Characters that file systems may refuse become underscores: "Vendas 01/02" gives "Vendas
    // 01_02.pdf", and a blank title "relatorio.pdf".
    name.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]")), QStringLiteral("_"));
    if (name.isEmpty())
        name = QStringLiteral("relatorio");
    return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

void ReportPreview::askAndPrint()
{
    // a print to a file is proposed one by name, never a folder
    if (printer_->outputFormat() == QPrinter::PdfFormat && printer_->outputFileName().isEmpty())
        printer_->setOutputFileName(pdfFileIn(QDir::homePath()));
    QPrintDialog dialog(printer_.get(), this);
    if (dialog.exec() == QDialog::Accepted)
        print();
}

void ReportPreview::print()
{
    // While a runner works on a print, another one is refused until done is called.
    if (printing_ || pages_->empty())
        return;
    const bool toFile = printer_->outputFormat() == QPrinter::PdfFormat && !printer_->outputFileName().isEmpty();
    // a folder chosen as the file gets the report's name in it
    if (toFile && QFileInfo(printer_->outputFileName()).isDir())
        printer_->setOutputFileName(pdfFileIn(printer_->outputFileName()));
    if (!runner_) {
        // a short printout, painted here
        try {
            // No progress function is passed, so this print cannot be cancelled and blocks the
            // window until it ends.
            if (toFile)
                writePdfPages(*pages_, title_, keywords_, printer_->outputFileName());
            else
                paintPages(*pages_, *printer_);
            Q_EMIT printFinished(true);
        } catch (const ReportError& error) {
            mostrarErro(error.message());
            Q_EMIT printFinished(false);
        }
        return;
    }
    PrintTask task;
    if (toFile) {
        task = [pages = pages_, title = title_, keywords = keywords_,
                file = printer_->outputFileName()](const PageProgress& progress) {
            writePdfPages(*pages, title, keywords, file, progress);
        };
    } else {
        // std::function needs a copyable callable, so the printer from printerLike moves into a
        // shared_ptr.
        task = [pages = pages_, target = std::shared_ptr<QPrinter>(printerLike(*printer_))](
                   const PageProgress& progress) { paintPages(*pages, *target, progress); };
    }
    // Set before the call, so that a runner which calls done straight away does not leave it set.
    printing_ = true;
    // The preview may be destroyed before the print ends; the QPointer is then null and done does
    // nothing.
    runner_(this, toFile ? PrintPurpose::PdfFile : PrintPurpose::Printer, std::move(task),
            [self = QPointer<ReportPreview>(this)](bool completed) {
                if (!self)
                    return;
                self->printing_ = false;
                Q_EMIT self->printFinished(completed);
            });
}

}  // namespace qvx::report
