/*
 * Collects the bands of a report in one list per kind, keeping the order in which they were added.
 * Each add method returns a reference to the new band for the caller to fill.
 */
#include "platform/report/document.h"

#include <algorithm>

namespace qvx::report {
namespace {

Band& append(Document::Bands& bands, double height)
{
    bands.push_back(std::make_unique<Band>(height));
    // The band is on the heap, so the reference survives later additions to the list.
    return *bands.back();
}

}  // namespace

Document::Document(PageFormat format) : format_(format) {}

Band& Document::addPageHeader(double height) { return append(pageHeaders_, height); }
Band& Document::addTitle(double height) { return append(titles_, height); }
Band& Document::addColumnHeader(double height) { return append(columnHeaders_, height); }
Band& Document::addSummary(double height) { return append(summaries_, height); }
Band& Document::addPageFooter(double height) { return append(pageFooters_, height); }

DetailBand& Document::addDetail(double height, DetailBand::RowCount rows)
{
    details_.push_back(std::make_unique<DetailBand>(height, std::move(rows)));
    return *details_.back();
}

DetailBand& Document::addDetail(double height, int rows)
{
    return addDetail(height, [rows](const Context&) { return rows; });
}

Band& Document::addSideBand(Side side, double width)
{
    // Any side other than kRight counts as left, and a negative width becomes 0. The band starts
    // with no height of its own, so its laid-out height is only what its elements grow.
    sideBands_.push_back({side == kRight ? kRight : kLeft, std::max(0.0, width), std::make_unique<Band>(0)});
    return *sideBands_.back().band;
}

void Document::setWatermark(Watermark watermark) { watermark_ = std::move(watermark); }

}  // namespace qvx::report
