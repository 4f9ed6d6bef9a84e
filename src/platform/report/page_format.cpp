/*
 * Builds paper sizes in millimetres, in which a height of 0 stands for a roll of unlimited length.
 */
#include "platform/report/page_format.h"

#include <algorithm>

namespace qvx::report {

PageFormat::PageFormat(double width, double height, Margins margins)
    : width_(std::max(1.0, width)), height_(std::max(0.0, height)), margins_(margins)
{
}

PageFormat PageFormat::a4(Orientation orientation)
{
    return orientation == Orientation::Portrait ? PageFormat(210, 297, {}) : PageFormat(297, 210, {});
}

// The constructor lets a height of 0 through, which unlimitedHeight reads as a roll; the minimum
// of 1 mm keeps a custom sheet finite.
PageFormat PageFormat::custom(double widthMm, double heightMm) { return PageFormat(widthMm, std::max(1.0, heightMm), {}); }

PageFormat PageFormat::roll(double widthMm) { return PageFormat(widthMm, 0, Margins{2, 2, 2, 2}); }

PageFormat& PageFormat::setMargins(const Margins& margins)
{
    margins_ = margins;
    return *this;
}

}  // namespace qvx::report
