/*
 * Turns a line in millimetres into one LineItem per draw, following the element's rectangle
 * sideways and stretching with it.
 */
#include "platform/report/line_element.h"

#include <memory>

namespace qvx::report {

LineElement::LineElement(const QLineF& line) : ElementBase(QRectF(line.p1(), line.p2()).normalized()), line_(line) {}

// Both ends start at x 0, so the rectangle has no width and draw skips the widening; spansBand_
// then puts the second end at bandWidth.
std::unique_ptr<LineElement> LineElement::rule(double y)
{
    auto rule = std::make_unique<LineElement>(QLineF(0, y, 0, y));
    rule->spansBand_ = true;
    return rule;
}

LineElement& LineElement::width(double millimetres)
{
    width_ = millimetres;
    return *this;
}

LineElement& LineElement::color(const QColor& color)
{
    color_ = color;
    return *this;
}

LineElement& LineElement::style(Qt::PenStyle style)
{
    style_ = style;
    return *this;
}

double LineElement::draw(const Context&, const QRectF& rect, double bandWidth, std::vector<Primitive>& out) const
{
    QLineF line = line_.translated(rect.left() - rect_.left(), 0);
    // Widened, a line gets longer at its right end; an upright one has no width to gain.
    const double widening = rect.width() - rect_.width();
    // The end further right takes the extra: a line from x 50 to x 10, its rectangle widened from
    // 40 to 60, has its first point moved right by 20.
    if (rect_.width() > 0 && line.x2() >= line.x1())
        line.setP2(line.p2() + QPointF(widening, 0));
    else if (rect_.width() > 0)
        line.setP1(line.p1() + QPointF(widening, 0));
    if (spansBand_)
        line.setP2(QPointF(bandWidth, line.y2()));
    out.push_back(LineItem{line, width_, color_, style_});
    return 0;
}

}  // namespace qvx::report
