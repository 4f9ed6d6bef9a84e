/*
 * Turns a document's bands into finished pages and passes each one on as soon as it is complete.
 * One page is open at a time, with a vertical cursor: starting a page places side bands and
 * headers and reserves the footers' height, body bands are then laid out, measured and put at the
 * cursor, and closing the page adds footers and watermark before the sink receives it. A body band
 * that would cross the lower limit closes the page and opens another. The total is known only at
 * the end, so the overloads that collect pages set it afterwards.
 */
#include "platform/report/document_layout.h"

#include <cmath>
#include <limits>

#include "platform/report/report_error.h"
#include "platform/report/report_fonts.h"
#include "platform/report/text_metrics.h"

namespace qvx::report {
namespace {

// Slack for rounding in summed heights: a band ending at 270.0005 on a page whose limit is 270
// still stays there.
constexpr double kPageTolerance = 0.001;  // mm

// A text as large as fits the area once turned by the angle.
TextItem watermarkText(const Watermark& watermark, const QRectF& area)
{
    // A default-constructed font means none was chosen, so the bold sans face stands in; its size
    // of 10 does not matter because the search below sets its own.
    QFont font = watermark.font == QFont() ? report::font(kSans, 10, true) : watermark.font;
    font.setHintingPreference(QFont::PreferNoHinting);
    const double radians = watermark.angle * M_PI / 180.0;
    // The box around a w by h text turned by the angle is w·c + h·s wide and w·s + h·c high. At 90
    // degrees c is about 0 and s is 1, so the two sides simply swap.
    const double c = std::abs(std::cos(radians)), s = std::abs(std::sin(radians));
    auto fits = [&](double points) {
        font.setPointSizeF(points);
        const double w = textWidth(watermark.text, font), h = lineHeight(font);
        return w * c + h * s <= area.width() && w * s + h * c <= area.height();
    };
    // Bisects between 1 and 400 points, with low as the largest size seen to fit. Ten halvings
    // bring the gap of 399 under 0.5. If nothing fits, low stays at 1 and the text is set at that
    // size anyway.
    double low = 1, high = 400;
    while (high - low > 0.5) {
        const double middle = (low + high) / 2;
        (fits(middle) ? low : high) = middle;
    }
    // The last size tried may have been one that did not fit, so the font goes back to low before
    // the final measuring.
    font.setPointSizeF(low);
    TextItem item;
    const QSizeF size(textWidth(watermark.text, font), lineHeight(font));
    // The box has the size of the unturned text, centred on the area; the angle travels separately
    // in the item.
    item.box = QRectF(area.center() - QPointF(size.width() / 2, size.height() / 2), size);
    item.font = font;
    item.color = watermark.color;
    item.align = Qt::AlignCenter;
    item.rotation = watermark.angle;
    item.lines = QStringList{watermark.text};
    item.lineHeight = size.height();
    return item;
}

class Layouter {
public:
    Layouter(const Document& document, const PageProgress& progress, const PageSink& sink)
        : document_(document), progress_(progress), sink_(sink), format_(document.pageFormat()),
          width_(format_.contentWidth()), left_(format_.margins().left)
    {
    }

    // The page count.
    int run()
    {
        ensureFonts();
        // The first page is begun before any band is looked at, so a document without bands still
        // yields one page.
        startPage();
        for (const auto& title : document_.titles())
            place(*title, Context{}, false);
        for (const auto& detail : document_.details())
            placeDetail(*detail, Context{});
        for (const auto& summary : document_.summaries())
            place(*summary, Context{}, false);
        finishPage();
        return pages_;
    }

private:
    int pageNumber() const { return pages_; }
    Page& page() { return page_; }

    void startPage()
    {
        // Asked before the counter moves: a refusal at page 4 comes when pages 1 to 3 have already
        // gone to the sink.
        if (progress_ && !progress_(pages_ + 1))
            throw ReportCancelled();
        page_ = Page{};
        page_.number = ++pages_;
        page().size = QSizeF(format_.width(), format_.height());
        y_ = format_.margins().top;
        bodyPlaced_ = false;
        columnHeadersPlaced_ = false;
        Context context;
        context.page = pageNumber();
        // Must precede every lay() and put() on the page, because it sets the width and left edge
        // they use, and side bands may differ from page to page.
        placeSideBands(context);
        for (const auto& header : document_.pageHeaders())
            if (header->isVisible(context))
                put(lay(*header, context));
        // Footers are laid out now but put down in finishPage(): their height has to be known
        // before the body starts. On a 297 mm page with a 10 mm bottom margin and 15 mm of
        // footers, the body ends at 272.
        footers_.clear();
        footerHeight_ = 0;
        for (const auto& footer : document_.pageFooters()) {
            if (!footer->isVisible(context))
                continue;
            footers_.push_back(lay(*footer, context));
            footerHeight_ += footers_.back().height;
        }
        // With an infinite limit the overflow test in place() never holds, so only a band asking
        // for a new page can break an unlimited one.
        bottom_ = format_.unlimitedHeight() ? std::numeric_limits<double>::infinity()
                                            : format_.height() - format_.margins().bottom - footerHeight_;
    }

    // The page's side bands at its edges, and the width they leave to the other bands.
    void placeSideBands(const Context& context)
    {
        const Margins& m = format_.margins();
        double left = 0, right = 0;
        for (const Document::SideBand& side : document_.sideBands()) {
            if (!side.band->isVisible(context))
                continue;
            // Bands on one side stack inwards, so x is taken before this band's width is added.
            // With a 10 mm margin, left bands of 20 and 30 mm start at 10 and 30, and the body
            // starts at 60.
            const double x = side.side == kRight ? m.left + format_.contentWidth() - right - side.width : m.left + left;
            (side.side == kRight ? right : left) += side.width;
            Band::Layout strip = side.band->layout(context, side.width);
            for (Primitive& item : strip.items) {
                translate(item, QPointF(x, m.top));
                page().items.push_back(std::move(item));
            }
        }
        left_ = m.left + left;
        // Side bands wider than the content leave a width of zero, never a negative one.
        width_ = std::max(0.0, format_.contentWidth() - left - right);
    }

    // The last argument is how far the band departs from its designed width: with 190 mm of
    // content and 30 mm of side bands it is laid out 160 wide with a widening of -30.
    Band::Layout lay(const Band& band, const Context& context) const
    {
        return band.layout(context, width_, width_ - format_.contentWidth());
    }

    void finishPage()
    {
        const Margins& m = format_.margins();
        // On a fixed page the cursor jumps down so that the footers end exactly at the bottom
        // margin; on an unlimited one they follow the last band.
        if (!format_.unlimitedHeight())
            y_ = format_.height() - m.bottom - footerHeight_;
        for (Band::Layout& footer : footers_)
            put(std::move(footer));
        // The height is settled only once the footers are down, and before the watermark, whose
        // default area is computed from it.
        if (format_.unlimitedHeight())
            page().size.setHeight(y_ + m.bottom);
        if (const auto& watermark = document_.watermark())
            addWatermark(*watermark);
        // a finished page is never touched again; its count is the caller's to set
        page_.count = pages_;
        sink_(std::move(page_));
    }

    // The order matters: finishPage() needs the footers of the page being closed, and startPage()
    // discards them.
    void newPage()
    {
        finishPage();
        startPage();
    }

    void addWatermark(const Watermark& watermark)
    {
        const Margins& m = format_.margins();
        Context context;
        context.page = pageNumber();
        const QRectF area = watermark.area ? watermark.area(context)
                                           : QRectF(m.left, m.top, format_.contentWidth(),
                                                    page().size.height() - m.top - m.bottom);
        std::vector<Primitive> behind;
        if (!watermark.image.isNull())
            behind.push_back(ImageItem{area, watermark.image, true, Qt::AlignCenter, watermark.opacity});
        if (!watermark.text.isEmpty() && area.width() > 0 && area.height() > 0)
            behind.push_back(watermarkText(watermark, area));
        // Goes in front of the items already placed, image before text, so the watermark comes
        // first in the page's list.
        page().items.insert(page().items.begin(), std::make_move_iterator(behind.begin()),
                            std::make_move_iterator(behind.end()));
    }

    // Moves a laid-out band onto the page at the current position.
    void put(Band::Layout layout)
    {
        for (Primitive& item : layout.items) {
            translate(item, QPointF(left_, y_));
            page().items.push_back(std::move(item));
        }
        // Only put() moves the cursor during the body; side bands and watermark are added to the
        // page without it and take no height from the flow.
        y_ += layout.height;
    }

    std::vector<Band::Layout> columnHeaders(const Context& context) const
    {
        std::vector<Band::Layout> headers;
        for (const auto& header : document_.columnHeaders())
            if (header->isVisible(context))
                headers.push_back(lay(*header, context));
        return headers;
    }

    static double totalHeight(const std::vector<Band::Layout>& layouts)
    {
        double total = 0;
        for (const auto& l : layouts)
            total += l.height;
        return total;
    }

    // A band that does not fit the rest of the page goes to the next one; on a fresh page
    // it is placed anyway, so that a band taller than the page cannot loop.
    void place(const Band& band, Context context, bool detailRow)
    {
        // The context is this call's own copy, so its page can follow the page breaks below.
        context.page = pageNumber();
        if (!band.isVisible(context))
            return;
        // The request is ignored while the page has no body band yet; otherwise a band that wants
        // a new page would leave an empty one behind it.
        if (bodyPlaced_ && band.wantsNewPage(context)) {
            newPage();
            context.page = pageNumber();
        }
        Band::Layout layout = lay(band, context);
        std::vector<Band::Layout> headers;
        if (detailRow && !columnHeadersPlaced_)
            headers = columnHeaders(context);
        // Pending column headers count towards the fit, so they are not left at the foot of a page
        // without the row they introduce.
        if (bodyPlaced_ && y_ + totalHeight(headers) + layout.height > bottom_ + kPageTolerance) {
            newPage();
            context.page = pageNumber();
            // Laid out again because the page number and the width left by the side bands may both
            // have changed.
            layout = lay(band, context);
            if (detailRow)
                headers = columnHeaders(context);
        }
        // Detail rows at any depth share this flag, which startPage() resets: the headers appear
        // once per page, ahead of its first detail row.
        if (detailRow && !columnHeadersPlaced_) {
            for (Band::Layout& header : headers)
                put(std::move(header));
            columnHeadersPlaced_ = true;
        }
        put(std::move(layout));
        bodyPlaced_ = true;
    }

    // Prints the rows of one band and, after each row, its sub-details for that row. Under master
    // row 2, a sub-band with three rows sees masterRow 2 and rows 0, 1 and 2. Just one level is
    // carried: a third-level band knows its parent's row, not its grandparent's.
    void placeDetail(const DetailBand& band, const Context& master)
    {
        Context rows = master;
        rows.masterRow = master.row;
        // No row is current while the rows are being counted; the count may depend on masterRow
        // alone.
        rows.row = -1;
        rows.page = pageNumber();
        const int count = band.rowCount(rows);
        for (int row = 0; row < count; ++row) {
            Context context = rows;
            context.row = row;
            place(band, context, true);
            for (const auto& sub : band.subDetails())
                placeDetail(*sub, context);
        }
    }

    // The document and both callbacks are held by reference, so they must outlive run().
    const Document& document_;
    const PageProgress& progress_;
    const PageSink& sink_;
    // Declared before width_ and left_, which are initialised from it.
    const PageFormat format_;
    double width_;  // of the bands on this page, beside its side bands
    double left_;   // mm from the page's left edge to them
    Page page_;      // the page being laid out
    int pages_ = 0;  // begun so far
    std::vector<Band::Layout> footers_;
    double footerHeight_ = 0;
    // Cursor in mm from the top of the page: where the next band goes.
    double y_ = 0;
    // Lowest position the body may reach on this page.
    double bottom_ = 0;
    // Set by place() alone: headers and side bands do not count as body.
    bool bodyPlaced_ = false;
    bool columnHeadersPlaced_ = false;
};

}  // namespace

int layoutDocument(const Document& document, const PageProgress& progress, const PageSink& sink)
{
    return Layouter(document, progress, sink).run();
}

std::vector<Page> layoutDocument(const Document& document, const PageProgress& progress)
{
    std::vector<Page> pages;
    const int count = layoutDocument(document, progress, [&](Page page) { pages.push_back(std::move(page)); });
    // Pages arrive with the count so far: three pages come as 1, 2 and 3, and all become 3 here.
    for (Page& page : pages)
        page.count = count;
    return pages;
}

void layoutDocument(const Document& document, PageStore& store, const PageProgress& progress)
{
    // Pages gather in a store of their own, so an exception midway leaves the caller's untouched
    // and the count is not applied to pages already there.
    PageStore laid;
    const int count = layoutDocument(document, progress, [&](Page page) { laid.append(page); });
    laid.setCount(0, count);
    store.append(std::move(laid));
}

}  // namespace qvx::report
