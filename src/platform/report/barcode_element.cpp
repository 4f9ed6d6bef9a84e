/*
 * Draws a barcode as one bars primitive plus optional captions, scaled to fill the box width. The
 * symbology picks the encoder and the quiet zones; the module width follows from their total, and
 * every horizontal position is a multiple of it. The element never grows, so draw() returns 0 on
 * each path.
 */
#include "platform/report/barcode_element.h"

#include "platform/report/code128.h"
#include "platform/report/ean13.h"
#include "platform/report/report_fonts.h"
#include "platform/report/text_metrics.h"

namespace qvx::report {
namespace {

TextItem caption(const QRectF& box, const QString& text, const QFont& font, Qt::Alignment align)
{
    TextItem item;
    item.box = box;
    item.font = font;
    item.align = align | Qt::AlignTop;
    item.lines = QStringList{text};
    item.lineHeight = lineHeight(font);
    return item;
}

}  // namespace

BarcodeElement::BarcodeElement(const QRectF& rect, Symbology symbology, TextSource value)
    : ElementBase(rect), symbology_(symbology), value_(std::move(value)), font_(report::font(kSans, 8))
{
}

BarcodeElement& BarcodeElement::showText(bool on, const QFont& font)
{
    showText_ = on;
    // A default-constructed font means none was given, so the current one stays.
    if (font != QFont())
        font_ = font;
    return *this;
}

double BarcodeElement::draw(const Context& context, const QRectF& rect, double, std::vector<Primitive>& out) const
{
    const QString value = value_ ? value_(context) : QString();
    const bool ean = symbology_ == Symbology::Ean13;
    const BarPattern pattern = ean ? ean13(value) : code128(value);
    const int leftQuiet = ean ? kEan13LeftQuietZone : kCode128QuietZone;
    const int rightQuiet = ean ? kEan13RightQuietZone : kCode128QuietZone;
    // Quiet zones count towards the width. The value "12" in Code 128 takes 46 modules, plus 10 on
    // each side makes 66, so a box 33 wide gives modules of 0.5.
    const double module = rect.width() / (leftQuiet + pattern.modules + rightQuiet);
    const double textHeight = showText_ ? lineHeight(font_) : 0;
    const double barsLeft = rect.left() + leftQuiet * module;
    // Bars keep at least half the box: in a height of 10, a text height of 3 leaves them 7, and
    // one of 6 leaves them 5.
    const double barsHeight = std::max(rect.height() - textHeight, rect.height() / 2);
    out.push_back(BarsItem{QRectF(barsLeft, rect.top(), pattern.modules * module, barsHeight), pattern.widths,
                           pattern.modules});
    if (!showText_)
        return 0;

    const double textTop = rect.top() + barsHeight;
    if (!ean) {
        out.push_back(caption(QRectF(rect.left(), textTop, rect.width(), textHeight), value, font_, Qt::AlignHCenter));
        return 0;
    }
    // First digit in the left quiet zone, then six digits under each half of the bars.
    const QString digits = ean13Digits(value);
    out.push_back(caption(QRectF(rect.left(), textTop, leftQuiet * module, textHeight), digits.left(1), font_,
                          Qt::AlignHCenter));
    // The left half starts after the 3 guard modules and spans 6 digits of 7 modules, 42 in all.
    // The right half starts at 3 + 42 + 5 = 50, past the centre guard. For 7891234567895 the
    // groups are 7, 891234 and 567895.
    out.push_back(caption(QRectF(barsLeft + 3 * module, textTop, 42 * module, textHeight), digits.mid(1, 6), font_,
                          Qt::AlignHCenter));
    out.push_back(caption(QRectF(barsLeft + 50 * module, textTop, 42 * module, textHeight), digits.mid(7, 6), font_,
                          Qt::AlignHCenter));
    return 0;
}

}  // namespace qvx::report
