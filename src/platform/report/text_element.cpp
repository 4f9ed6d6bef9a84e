/*
 * Turns a text source into a TextItem: the text is broken into lines at one font size, re-broken
 * at other sizes when fitting is asked for, and pushed to the output, while the extra height
 * needed goes back to the caller. The setters only record settings and return the element for
 * chaining. Their order matters where one touches another's setting: grow(true) also turns wrap
 * on, and the later of shrinkToFit and fillBox wins. Sizes are in millimetres except font sizes,
 * which are in points.
 */
#include "platform/report/text_element.h"

#include <cmath>

#include "platform/report/report_fonts.h"
#include "platform/report/text_metrics.h"

namespace qvx::report {
namespace {

constexpr double kFitTolerance = 0.01;  // mm

bool quarterTurn(double degrees)
{
    // The remainder by 180 folds 90, 270 and -90 onto 90, so text reading up and text reading down
    // are treated alike.
    const double turns = std::fmod(std::abs(degrees), 180.0);
    return std::abs(turns - 90.0) < 0.5;
}

struct Fitted {
    QFont font;
    QStringList lines;
    double lineHeight = 0;
    // Width of the widest line, measured once: shaping the text is most of a row's cost.
    mutable double widest = -1;
};

Fitted arrange(const QString& text, const QFont& font, double width, bool wrap)
{
    Fitted f{font, breakLines(text, font, width, wrap), lineHeight(font)};
    return f;
}

double widestLine(const Fitted& f)
{
    // Negative means not measured yet. A change of size builds a new Fitted, so the cached width
    // always belongs to its own font and lines.
    if (f.widest < 0) {
        f.widest = 0;
        for (const QString& line : f.lines)
            f.widest = std::max(f.widest, textWidth(line, f.font));
    }
    return f.widest;
}

bool fits(const Fitted& f, QSizeF frame, bool checkHeight)
{
    if (widestLine(f) > frame.width() + kFitTolerance)
        return false;
    return !checkHeight || f.lines.size() * f.lineHeight <= frame.height() + kFitTolerance;
}

QFont sized(QFont font, double points)
{
    font.setPointSizeF(points);
    return font;
}

}  // namespace

TextElement::TextElement(const QRectF& rect, TextSource source)
    : ElementBase(rect), source_(std::move(source)), font_(report::font())
{
}

TextElement& TextElement::font(const QFont& font)
{
    font_ = font;
    font_.setHintingPreference(QFont::PreferNoHinting);
    return *this;
}

TextElement& TextElement::color(const QColor& color)
{
    color_ = color;
    return *this;
}

TextElement& TextElement::align(Qt::Alignment align)
{
    // A caller may name one axis only: AlignRight alone becomes right and vertically centred.
    if (!(align & Qt::AlignHorizontal_Mask))
        align |= Qt::AlignLeft;
    if (!(align & Qt::AlignVertical_Mask))
        align |= Qt::AlignVCenter;
    align_ = align;
    return *this;
}

TextElement& TextElement::wrap(bool on)
{
    wrap_ = on;
    return *this;
}

TextElement& TextElement::grow(bool on)
{
    grow_ = on;
    if (on)
        wrap_ = true;
    return *this;
}

TextElement& TextElement::shrinkToFit(double minimumPoints)
{
    fit_ = Fit::Shrink;
    minimumPoints_ = std::max(1.0, minimumPoints);
    return *this;
}

TextElement& TextElement::fillBox(double minimumPoints, double maximumPoints)
{
    fit_ = Fit::Fill;
    minimumPoints_ = std::max(1.0, minimumPoints);
    // Keeps the range in order, so the search in draw() starts with low no greater than high.
    maximumPoints_ = std::max(minimumPoints_, maximumPoints);
    return *this;
}

TextElement& TextElement::rotate(double degrees)
{
    rotation_ = degrees;
    return *this;
}

double TextElement::draw(const Context& context, const QRectF& rect, double, std::vector<Primitive>& out) const
{
    // No source or an empty text adds no item and asks for no growth.
    const QString text = source_ ? source_(context) : QString();
    if (text.isEmpty())
        return 0;
    // Any rotation other than 0 switches growth off, even with grow set.
    const bool growing = grow_ && rotation_ == 0;
    const QSizeF frame = quarterTurn(rotation_) ? rect.size().transposed() : rect.size();
    // Wrapped text must fit the box; a single line only its width, as a memo cut at the bottom.
    const bool checkHeight = wrap_ || text.contains(QLatin1Char('\n'));

    Fitted fitted = arrange(text, font_, frame.width(), wrap_);
    if (fit_ == Fit::Shrink) {
        // From 10 points with a minimum of 9.2 the sizes tried are 10, 9.5 and 9.2. The minimum is
        // kept even if the text still does not fit. With grow on, the text shrinks first and only
        // what overflows at the minimum becomes growth.
        for (double points = font_.pointSizeF(); !fits(fitted, frame, checkHeight) && points > minimumPoints_;) {
            points = std::max(minimumPoints_, points - 0.5);
            fitted = arrange(text, sized(font_, points), frame.width(), wrap_);
        }
    } else if (fit_ == Fit::Fill) {
        // Largest size that fits, to a tenth of a point.
        double low = minimumPoints_, high = maximumPoints_;
        // Halves the range until it is narrow enough: 4 to 200 takes 11 steps. The height is
        // checked even for a single line, or the width alone would limit its size.
        while (high - low > 0.1) {
            const double middle = (low + high) / 2;
            if (fits(arrange(text, sized(font_, middle), frame.width(), wrap_), frame, true))
                low = middle;
            else
                high = middle;
        }
        // Arranged again because the last size tried may have been one that did not fit; low is
        // the best that did, or the untested minimum.
        fitted = arrange(text, sized(font_, low), frame.width(), wrap_);
    }

    const double needed = fitted.lines.size() * fitted.lineHeight;
    // Four lines of 5 mm in a box 12 mm high need 20, so the growth is 8.
    const double growth = growing ? std::max(0.0, needed - rect.height()) : 0.0;
    TextItem item;
    item.box = QRectF(rect.topLeft(), QSizeF(rect.width(), rect.height() + growth));
    item.font = fitted.font;
    item.color = color_;
    item.align = align_;
    item.rotation = rotation_;
    item.lineHeight = fitted.lineHeight;
    // A single line a little taller than its box is drawn whole rather than losing its descenders.
    item.clip = !fits(fitted, frame, false) ||
                (fitted.lines.size() > 1 && needed > frame.height() + growth + kFitTolerance);
    // The token is still in the text here, so line breaks and fitting count its own characters,
    // not the number's.
    item.pageTokens = text.contains(QLatin1String("{pagina"));
    // Moved only now, since the height and the clip test above still read the lines.
    item.lines = std::move(fitted.lines);
    out.push_back(std::move(item));
    return growth;
}

}  // namespace qvx::report
