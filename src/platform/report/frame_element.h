#pragma once
// A rectangle: a frame around a block, a shaded row, a box of a form.

#include <QColor>

#include "platform/report/element.h"

namespace qvx::report {

class FrameElement final : public ElementBase<FrameElement> {
public:
    explicit FrameElement(const QRectF& rect);

    // Border width in millimetres; 0 draws no border.
    FrameElement& border(double millimetres, const QColor& color = Qt::black);
    // Side flags (kLeft | kTop | ...) of the border.
    FrameElement& sides(int sides);
    FrameElement& fill(const QColor& color);

    double draw(const Context& context, const QRectF& rect, double bandWidth,
                std::vector<Primitive>& out) const override;

private:
    double penWidth_ = 0.2;
    QColor penColor_ = Qt::black;
    QColor fill_;
    int sides_ = kAllSides;
};

}  // namespace qvx::report
