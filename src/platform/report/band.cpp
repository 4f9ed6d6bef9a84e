/*
 * Builds a band from elements and turns it into positioned primitives for one context. The factory
 * methods wrap fixed values as sources, so fixed and computed content take the same path, and hand
 * back a reference for further settings. layout() runs in two passes: the visible elements are
 * laid out and report how much they grew, then those not anchored to the top are adjusted to the
 * final growth.
 */
#include "platform/report/band.h"

namespace qvx::report {
namespace {

TextSource constant(const QString& text)
{
    // The text is captured by value, so the source outlives the caller's string.
    return [text](const Context&) { return text; };
}

}  // namespace

Band::Band(double height) : height_(std::max(0.0, height)) {}

template <class E>
E& Band::add(std::unique_ptr<E> element)
{
    // The reference is taken before the pointer is moved away. It stays valid when the vector
    // grows, since the elements live on the heap.
    E& ref = *element;
    elements_.push_back(std::move(element));
    return ref;
}

// The parameter hides the method of the same name, hence the explicit this.
TextElement& Band::text(const QRectF& rect, const QString& text) { return this->text(rect, constant(text)); }

TextElement& Band::text(const QRectF& rect, TextSource source)
{
    return add(std::make_unique<TextElement>(rect, std::move(source)));
}

ImageElement& Band::image(const QRectF& rect, const QImage& image)
{
    return this->image(rect, [image](const Context&) { return image; });
}

ImageElement& Band::image(const QRectF& rect, ImageSource source)
{
    return add(std::make_unique<ImageElement>(rect, std::move(source)));
}

LineElement& Band::line(const QLineF& line) { return add(std::make_unique<LineElement>(line)); }

LineElement& Band::rule(double y) { return add(LineElement::rule(y)); }

FrameElement& Band::frame(const QRectF& rect) { return add(std::make_unique<FrameElement>(rect)); }

BarcodeElement& Band::barcode(const QRectF& rect, Symbology symbology, TextSource value)
{
    return add(std::make_unique<BarcodeElement>(rect, symbology, std::move(value)));
}

BarcodeElement& Band::barcode(const QRectF& rect, Symbology symbology, const QString& value)
{
    return barcode(rect, symbology, constant(value));
}

QrCodeElement& Band::qrCode(const QRectF& rect, TextSource text)
{
    return add(std::make_unique<QrCodeElement>(rect, std::move(text)));
}

QrCodeElement& Band::qrCode(const QRectF& rect, const QString& text) { return qrCode(rect, constant(text)); }

Band& Band::visibleWhen(Condition condition)
{
    visible_ = std::move(condition);
    return *this;
}

Band& Band::newPageBefore(Condition condition)
{
    newPage_ = std::move(condition);
    return *this;
}

Band::Layout Band::layout(const Context& context, double width, double widening) const
{
    struct Placed {
        // Index range of one element's primitives. Indices are kept because result.items may
        // reallocate as later elements append to it.
        Anchor anchor;
        size_t first, last;
    };
    Layout result;
    std::vector<Placed> anchored;
    double growth = 0;
    for (const auto& element : elements_) {
        if (!element->isVisible(context))
            continue;
        const size_t first = result.items.size();
        // The band grows by the largest single growth, not the sum: elements growing 2 and 5 give
        // 5.
        growth = std::max(growth, element->layout(context, width, widening, result.items));
        if (element->anchor() != Anchor::Top)
            anchored.push_back({element->anchor(), first, result.items.size()});
    }
    // Deferred until here because an element may come before the one that grows most. In a band of
    // height 10 with growth 4, a moved item goes down by 4 and the band ends up 14 high.
    for (const Placed& p : anchored) {
        for (size_t i = p.first; i < p.last; ++i) {
            if (p.anchor == Anchor::Stretch)
                stretch(result.items[i], growth);
            else
                translate(result.items[i], QPointF(0, growth));
        }
    }
    result.height = height_ + growth;
    return result;
}

DetailBand::DetailBand(double height, RowCount rows) : Band(height), rows_(std::move(rows)) {}

DetailBand& DetailBand::addSubDetail(double height, RowCount rowsOfMaster)
{
    subDetails_.push_back(std::make_unique<DetailBand>(height, std::move(rowsOfMaster)));
    return *subDetails_.back();
}

}  // namespace qvx::report
