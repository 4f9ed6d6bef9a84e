#pragma once
// A Code 128 or EAN-13 barcode in its box, quiet zones included, with the digits under
// it when asked.

#include <QFont>

#include "platform/report/element.h"

namespace qvx::report {

enum class Symbology { Code128, Ean13 };

class BarcodeElement final : public ElementBase<BarcodeElement> {
public:
    BarcodeElement(const QRectF& rect, Symbology symbology, TextSource value);

    // Prints the encoded text under the bars (for EAN-13 in the usual three groups).
    BarcodeElement& showText(bool on = true, const QFont& font = {});

    // Throws ReportError when the value cannot be encoded.
    double draw(const Context& context, const QRectF& rect, double bandWidth,
                std::vector<Primitive>& out) const override;

private:
    Symbology symbology_;
    TextSource value_;
    bool showText_ = false;
    QFont font_;
};

}  // namespace qvx::report
