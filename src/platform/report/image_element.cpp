/*
 * Draws a picture fetched for the current row or page into the element's box.
 */
#include "platform/report/image_element.h"

namespace qvx::report {

ImageElement::ImageElement(const QRectF& rect, ImageSource source) : ElementBase(rect), source_(std::move(source)) {}

ImageElement& ImageElement::keepAspect(bool on)
{
    keepAspect_ = on;
    return *this;
}

ImageElement& ImageElement::align(Qt::Alignment align)
{
    align_ = align;
    return *this;
}

ImageElement& ImageElement::opacity(double opacity)
{
    // Out-of-range values are clamped: 1.5 becomes 1.
    opacity_ = std::clamp(opacity, 0.0, 1.0);
    return *this;
}

double ImageElement::draw(const Context& context, const QRectF& rect, double, std::vector<Primitive>& out) const
{
    QImage image = source_ ? source_(context) : QImage();
    // No source or a null picture draws nothing and leaves the band's height alone, so a row may
    // lack its image.
    if (image.isNull())
        return 0;
    out.push_back(ImageItem{rect, std::move(image), keepAspect_, align_, opacity_});
    return 0;
}

}  // namespace qvx::report
