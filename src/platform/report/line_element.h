#pragma once
// A straight line; a rule runs across the whole band.

#include <QColor>
#include <QLineF>
#include <memory>

#include "platform/report/element.h"

namespace qvx::report {

class LineElement final : public ElementBase<LineElement> {
public:
    explicit LineElement(const QLineF& line);
    // A horizontal line at y from the band's left edge to its right edge.
    static std::unique_ptr<LineElement> rule(double y);

    LineElement& width(double millimetres);
    LineElement& color(const QColor& color);
    LineElement& style(Qt::PenStyle style);

    double draw(const Context& context, const QRectF& rect, double bandWidth,
                std::vector<Primitive>& out) const override;

private:
    QLineF line_;
    bool spansBand_ = false;
    double width_ = 0.2;
    QColor color_ = Qt::black;
    Qt::PenStyle style_ = Qt::SolidLine;
};

}  // namespace qvx::report
