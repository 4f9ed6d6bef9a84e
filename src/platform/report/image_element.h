#pragma once
// A picture (logo, watermark, chart) scaled into its box.

#include <QImage>

#include "platform/report/element.h"

namespace qvx::report {

using ImageSource = std::function<QImage(const Context&)>;

class ImageElement final : public ElementBase<ImageElement> {
public:
    ImageElement(const QRectF& rect, ImageSource source);

    // Off: the picture is stretched over the whole box.
    ImageElement& keepAspect(bool on = true);
    ImageElement& align(Qt::Alignment align);
    ImageElement& opacity(double opacity);

    double draw(const Context& context, const QRectF& rect, double bandWidth,
                std::vector<Primitive>& out) const override;

private:
    ImageSource source_;
    bool keepAspect_ = true;
    Qt::Alignment align_ = Qt::AlignCenter;
    double opacity_ = 1;
};

}  // namespace qvx::report
