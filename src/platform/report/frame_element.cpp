/*
 * Draws a rectangle with optional border and fill as a single item, in the box its anchors give
 * it.
 */
#include "platform/report/frame_element.h"

namespace qvx::report {

FrameElement::FrameElement(const QRectF& rect) : ElementBase(rect) {}

FrameElement& FrameElement::border(double millimetres, const QColor& color)
{
    // A negative width counts as 0, no border.
    penWidth_ = std::max(0.0, millimetres);
    penColor_ = color;
    return *this;
}

FrameElement& FrameElement::sides(int sides)
{
    // Bits outside the four sides are dropped.
    sides_ = sides & kAllSides;
    return *this;
}

FrameElement& FrameElement::fill(const QColor& color)
{
    fill_ = color;
    return *this;
}

double FrameElement::draw(const Context&, const QRectF& rect, double, std::vector<Primitive>& out) const
{
    out.push_back(RectItem{rect, penWidth_, penColor_, fill_, sides_});
    // A frame never asks the band to grow.
    return 0;
}

}  // namespace qvx::report
