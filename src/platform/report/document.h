#pragma once
// One report, defined in code: its paper and its bands.
//
//   page headers    top of every page
//   titles          first page only, under the page headers
//   column headers  above the detail rows, on every page that has some
//   details         one band per data row, each row followed by its sub-details
//   summaries       once, after the last row
//   page footers    bottom of every page (right after the content on a roll)
//   side bands      upright strips at the left or right edge of the pages where they are
//                   visible (a receipt stub on page 1); the other bands of such a page are
//                   laid out narrower by their width, beside them
//
// Texts may hold "{pagina}" and "{paginas}": the page number and the page count of this
// document, as in "FL. {pagina}/{paginas}".

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "platform/report/band.h"
#include "platform/report/page_format.h"

namespace qvx::report {

// Text or picture lying behind the content of every page ("SEM VALOR FISCAL", a logo).
struct Watermark {
    QString text;
    QFont font;               // its size is fitted to the area when the text is set
    QColor color = QColor(0, 0, 0, 48);
    double angle = 45;        // degrees, counterclockwise
    QImage image;
    double opacity = 0.15;    // of the picture
    // Area on the page in mm, per page; the area inside the margins when unset.
    std::function<QRectF(const Context&)> area;
};

class Document {
public:
    explicit Document(PageFormat format = PageFormat::a4());
    Document(Document&&) = default;
    Document& operator=(Document&&) = default;

    const PageFormat& pageFormat() const { return format_; }
    void setPageFormat(const PageFormat& format) { format_ = format; }
    void setMargins(const Margins& margins) { format_.setMargins(margins); }
    // Width between the margins, the width every band is designed for; on a page with side
    // bands the others are that much narrower and follow their horizontal anchors.
    double contentWidth() const { return format_.contentWidth(); }

    Band& addPageHeader(double height);
    Band& addTitle(double height);
    Band& addColumnHeader(double height);
    DetailBand& addDetail(double height, DetailBand::RowCount rows);
    DetailBand& addDetail(double height, int rows);
    Band& addSummary(double height);
    Band& addPageFooter(double height);
    // A strip `width` mm wide from the top margin down, at the left (kLeft) or right (kRight)
    // edge; its elements are placed from the strip's top left corner.
    Band& addSideBand(Side side, double width);

    void setWatermark(Watermark watermark);
    const std::optional<Watermark>& watermark() const { return watermark_; }

    using Bands = std::vector<std::unique_ptr<Band>>;
    const Bands& pageHeaders() const { return pageHeaders_; }
    const Bands& titles() const { return titles_; }
    const Bands& columnHeaders() const { return columnHeaders_; }
    const std::vector<std::unique_ptr<DetailBand>>& details() const { return details_; }
    const Bands& summaries() const { return summaries_; }
    const Bands& pageFooters() const { return pageFooters_; }
    struct SideBand {
        Side side;
        double width;
        std::unique_ptr<Band> band;
    };
    const std::vector<SideBand>& sideBands() const { return sideBands_; }

private:
    PageFormat format_;
    Bands pageHeaders_, titles_, columnHeaders_, summaries_, pageFooters_;
    std::vector<std::unique_ptr<DetailBand>> details_;
    std::vector<SideBand> sideBands_;
    std::optional<Watermark> watermark_;
};

}  // namespace qvx::report
