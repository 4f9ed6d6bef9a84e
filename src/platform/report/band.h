#pragma once
// A horizontal strip of the page made of elements. Its height is the least it takes;
// a growing text makes it taller and pushes whatever follows down the page.

#include <QImage>
#include <memory>
#include <vector>

#include "platform/report/barcode_element.h"
#include "platform/report/frame_element.h"
#include "platform/report/image_element.h"
#include "platform/report/line_element.h"
#include "platform/report/qr_code_element.h"
#include "platform/report/text_element.h"

namespace qvx::report {

class Band {
public:
    explicit Band(double height);
    virtual ~Band() = default;
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    TextElement& text(const QRectF& rect, const QString& text);
    TextElement& text(const QRectF& rect, TextSource source);
    ImageElement& image(const QRectF& rect, const QImage& image);
    ImageElement& image(const QRectF& rect, ImageSource source);
    LineElement& line(const QLineF& line);
    // A horizontal line across the whole band at y.
    LineElement& rule(double y);
    FrameElement& frame(const QRectF& rect);
    BarcodeElement& barcode(const QRectF& rect, Symbology symbology, TextSource value);
    BarcodeElement& barcode(const QRectF& rect, Symbology symbology, const QString& value);
    QrCodeElement& qrCode(const QRectF& rect, TextSource text);
    QrCodeElement& qrCode(const QRectF& rect, const QString& text);

    // The band is printed only where the condition holds (all of them by default).
    Band& visibleWhen(Condition condition);
    // Starts a new page before the band where the condition holds (a band that does not
    // fit the rest of the page always starts a new one).
    Band& newPageBefore(Condition condition);

    double height() const { return height_; }
    bool isVisible(const Context& context) const { return !visible_ || visible_(context); }
    bool wantsNewPage(const Context& context) const { return newPage_ && newPage_(context); }

    struct Layout {
        double height = 0;
        std::vector<Primitive> items;  // relative to the band's top left corner
    };
    // Laid out `widening` mm wider than designed (narrower when negative), the elements
    // follow their horizontal anchors.
    Layout layout(const Context& context, double width, double widening = 0) const;

private:
    template <class E>
    E& add(std::unique_ptr<E> element);

    double height_;
    std::vector<std::unique_ptr<Element>> elements_;
    Condition visible_;
    Condition newPage_;
};

// A band printed once for each row of its data; each row may be followed by the rows of
// its sub-details (the items of an order, the instalments of an invoice).
class DetailBand final : public Band {
public:
    using RowCount = std::function<int(const Context&)>;
    DetailBand(double height, RowCount rows);

    // Rows of the sub-detail for the master row in context.masterRow.
    DetailBand& addSubDetail(double height, RowCount rowsOfMaster);

    int rowCount(const Context& context) const { return rows_ ? std::max(0, rows_(context)) : 0; }
    const std::vector<std::unique_ptr<DetailBand>>& subDetails() const { return subDetails_; }

private:
    RowCount rows_;
    std::vector<std::unique_ptr<DetailBand>> subDetails_;
};

}  // namespace qvx::report
