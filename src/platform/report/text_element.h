#pragma once
// Text in a box: one line or wrapped, aligned, optionally growing the band with its lines,
// shrunk or fitted to the box, turned by an angle.

#include <QColor>
#include <QFont>

#include "platform/report/element.h"

namespace qvx::report {

enum class Fit {
    None,    // the text keeps its size (and is cut at the box when it does not fit)
    Shrink,  // the size goes down, half a point at a time, until the text fits
    Fill,    // the largest size that still fits the box
};

class TextElement final : public ElementBase<TextElement> {
public:
    TextElement(const QRectF& rect, TextSource source);

    TextElement& font(const QFont& font);
    TextElement& color(const QColor& color);
    TextElement& align(Qt::Alignment align);
    TextElement& wrap(bool on = true);
    // The element (and its band) grows to show every line; implies wrap.
    TextElement& grow(bool on = true);
    // Single-line text is fitted to the width, wrapped text to the box.
    TextElement& shrinkToFit(double minimumPoints = 4);
    TextElement& fillBox(double minimumPoints = 4, double maximumPoints = 200);
    // Degrees, counterclockwise as on paper: 90 reads upwards.
    TextElement& rotate(double degrees);

    double draw(const Context& context, const QRectF& rect, double bandWidth,
                std::vector<Primitive>& out) const override;

private:
    TextSource source_;
    QFont font_;
    QColor color_ = Qt::black;
    Qt::Alignment align_ = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap_ = false;
    bool grow_ = false;
    Fit fit_ = Fit::None;
    double minimumPoints_ = 4;
    double maximumPoints_ = 200;
    double rotation_ = 0;
};

}  // namespace qvx::report
