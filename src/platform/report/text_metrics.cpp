/*
 * Measures and breaks text against a one-pixel image that only supplies a resolution. Qt answers
 * in that device's dots, which kMmPerDot turns into millimetres; widths given to the layout go the
 * other way.
 */
#include "platform/report/text_metrics.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>

namespace qvx::report {
namespace {

constexpr double kReferenceDpi = 1200.0;
constexpr double kMmPerDot = 25.4 / kReferenceDpi;

QPaintDevice* referenceDevice()
{
    // Built on first use and then shared. QImage takes dots per metre, so 1200 dpi becomes 47244.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        const int dotsPerMeter = qRound(kReferenceDpi / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

void wrapParagraph(const QString& paragraph, const QFont& font, double width, QStringList& lines)
{
    QTextLayout layout(paragraph, font, referenceDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // At 1200 dpi a width of 50.8 mm is 2400 dots.
        line.setLineWidth(width / kMmPerDot);
        QString text = paragraph.mid(line.textStart(), line.textLength());
        // Blanks left at a break would otherwise count in the line's width when it is measured
        // later.
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        lines << text;
    }
    layout.endLayout();
}

}  // namespace

double textWidth(const QString& text, const QFont& font)
{
    return QFontMetricsF(font, referenceDevice()).horizontalAdvance(text) * kMmPerDot;
}

double lineHeight(const QFont& font) { return QFontMetricsF(font, referenceDevice()).lineSpacing() * kMmPerDot; }

QStringList breakLines(const QString& text, const QFont& font, double width, bool wrap)
{
    QString normalised = text;
    // The pair must be replaced first, or "\r\n" would end up as two breaks.
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragraphs = normalised.split(QLatin1Char('\n'));
    if (!wrap)
        return paragraphs;
    QStringList lines;
    for (const QString& paragraph : paragraphs) {
        // Empty paragraphs stay as blank lines, and those that fit skip the costlier layout and
        // keep their trailing blanks.
        if (paragraph.isEmpty() || textWidth(paragraph, font) <= width)
            lines << paragraph;
        else
            wrapParagraph(paragraph, font, width, lines);
    }
    return lines;
}

}  // namespace qvx::report
