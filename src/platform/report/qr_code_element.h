#pragma once
// A QR code drawn as large as fits its box, centred.

#include "platform/report/element.h"
#include "platform/report/qr_code.h"

namespace qvx::report {

class QrCodeElement final : public ElementBase<QrCodeElement> {
public:
    QrCodeElement(const QRectF& rect, TextSource text);

    QrCodeElement& level(QrLevel level);
    // Light border in modules around the code (1 by default).
    QrCodeElement& quietZone(int modules);
    // Puts a UTF-8 byte-order mark before the text, as some readers of fiscal QR codes expect.
    QrCodeElement& byteOrderMark(bool on = true);

    // Throws ReportError when the text cannot be encoded.
    double draw(const Context& context, const QRectF& rect, double bandWidth,
                std::vector<Primitive>& out) const override;

private:
    TextSource text_;
    QrLevel level_ = QrLevel::Medium;
    int quietZone_ = 1;
    bool byteOrderMark_ = false;
};

}  // namespace qvx::report
