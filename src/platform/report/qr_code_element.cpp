/*
 * Turns the text source's result into one MatrixItem: draw encodes the text with the chosen level
 * and centres the matrix in its box, while the setters return the element for chaining.
 */
#include "platform/report/qr_code_element.h"

namespace qvx::report {

QrCodeElement::QrCodeElement(const QRectF& rect, TextSource text) : ElementBase(rect), text_(std::move(text)) {}

QrCodeElement& QrCodeElement::level(QrLevel level)
{
    level_ = level;
    return *this;
}

QrCodeElement& QrCodeElement::quietZone(int modules)
{
    quietZone_ = std::max(0, modules);
    return *this;
}

QrCodeElement& QrCodeElement::byteOrderMark(bool on)
{
    byteOrderMark_ = on;
    return *this;
}

double QrCodeElement::draw(const Context& context, const QRectF& rect, double, std::vector<Primitive>& out) const
{
    QByteArray data = (text_ ? text_(context) : QString()).toUtf8();
    if (byteOrderMark_)
        data.prepend("\xEF\xBB\xBF");
    const QrMatrix code = qrEncode(data, level_);
    // The quiet zone is part of the square, so that the code keeps it inside its box.
    const int side = code.size + 2 * quietZone_;
    // With a box of 46 by 60, 21 modules and a quiet zone of 1, side is 23, a module 2 mm and the
    // item 42 mm wide, which leaves 2 mm of border.
    const double module = std::min(rect.width(), rect.height()) / side;
    const QPointF centre = rect.center();
    const double half = code.size * module / 2;
    out.push_back(MatrixItem{QRectF(centre.x() - half, centre.y() - half, 2 * half, 2 * half), code.size, code.dark});
    return 0;
}

}  // namespace qvx::report
