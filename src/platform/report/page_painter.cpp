/*
 * Draws the primitives of one laid-out page in list order, so later ones cover earlier ones.
 * std::visit picks the overload for each primitive's type, and the overloads turn millimetres into
 * device dots with one shared factor. Text and pictures change the painter's transform, clip or
 * hints and therefore save and restore it. Lines and borders leave their pen set, as nothing drawn
 * after them on the page relies on the previous pen.
 */
#include "platform/report/page_painter.h"

#include <cmath>

namespace qvx::report {
namespace {

class PagePainter {
public:
    PagePainter(QPainter& painter, const Page& page, double dotsPerMm) : p_(painter), page_(page), k_(dotsPerMm) {}

    void operator()(const TextItem& item) const
    {
        p_.save();
        p_.setFont(item.font);
        p_.setPen(item.color);
        const QRectF box = device(item.box);
        QSizeF frame = box.size();
        // A quarter turn swaps the sides of the frame, so that once rotated it covers the box
        // again: a 20 by 60 box at 90 degrees gets a 60 by 20 frame. The remainder by 180 treats
        // 270 like 90; other angles keep the box's own sides.
        const double turns = std::fmod(std::abs(item.rotation), 180.0);
        if (std::abs(turns - 90.0) < 0.5)
            frame.transpose();
        // The text is laid out around the box's centre as origin. QPainter turns clockwise, so the
        // minus makes positive angles turn counterclockwise.
        p_.translate(box.center());
        if (item.rotation != 0)
            p_.rotate(-item.rotation);
        const QRectF area(-frame.width() / 2, -frame.height() / 2, frame.width(), frame.height());
        if (item.clip)
            p_.setClipRect(area, Qt::IntersectClip);
        const double lineHeight = item.lineHeight * k_;
        const double block = lineHeight * item.lines.size();
        // The lines are placed as one block; a block taller than the area runs over at the top
        // when aligned to the bottom, and equally at both ends when centred.
        double top = area.top();
        if (item.align & Qt::AlignBottom)
            top = area.bottom() - block;
        else if (item.align & Qt::AlignVCenter)
            top = area.top() + (area.height() - block) / 2;
        const int flags = int(item.align & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextSingleLine |
                          Qt::TextDontClip;
        for (const QString& line : item.lines) {
            p_.drawText(QRectF(area.left(), top, area.width(), lineHeight), flags,
                        item.pageTokens ? withPageNumbers(line) : line);
            top += lineHeight;
        }
        p_.restore();
    }

    void operator()(const ImageItem& item) const
    {
        QRectF target = device(item.box);
        if (item.keepAspect) {
            // A 200 by 100 picture in a 60 by 60 target becomes 60 by 30, and AlignVCenter then
            // moves it down by 15.
            const QSizeF size = QSizeF(item.image.size()).scaled(target.size(), Qt::KeepAspectRatio);
            QPointF origin = target.topLeft();
            if (item.align & Qt::AlignHCenter)
                origin.rx() += (target.width() - size.width()) / 2;
            else if (item.align & Qt::AlignRight)
                origin.rx() += target.width() - size.width();
            if (item.align & Qt::AlignVCenter)
                origin.ry() += (target.height() - size.height()) / 2;
            else if (item.align & Qt::AlignBottom)
                origin.ry() += target.height() - size.height();
            target = QRectF(origin, size);
        }
        p_.save();
        p_.setOpacity(item.opacity);
        // One-bit pictures keep their hard edges; smoothing would blend black and white into
        // greys.
        p_.setRenderHint(QPainter::SmoothPixmapTransform, item.image.format() != QImage::Format_Mono);
        p_.drawImage(target, item.image);
        p_.restore();
    }

    void operator()(const LineItem& item) const
    {
        QPen pen(item.color, std::max(item.width * k_, 1.0), item.style, Qt::FlatCap);
        p_.setPen(pen);
        p_.drawLine(QLineF(item.line.p1() * k_, item.line.p2() * k_));
    }

    void operator()(const RectItem& item) const
    {
        const QRectF box = device(item.box);
        if (item.fill.isValid())
            p_.fillRect(box, item.fill);
        if (item.penWidth <= 0 || item.sides == 0)
            return;
        // Square caps carry each side half a pen width past its corner, so that sides drawn
        // separately join without a notch.
        p_.setPen(QPen(item.penColor, std::max(item.penWidth * k_, 1.0), Qt::SolidLine, Qt::SquareCap));
        p_.setBrush(Qt::NoBrush);
        if (item.sides == kAllSides) {
            p_.drawRect(box);
            return;
        }
        if (item.sides & kLeft)
            p_.drawLine(box.topLeft(), box.bottomLeft());
        if (item.sides & kTop)
            p_.drawLine(box.topLeft(), box.topRight());
        if (item.sides & kRight)
            p_.drawLine(box.topRight(), box.bottomRight());
        if (item.sides & kBottom)
            p_.drawLine(box.bottomLeft(), box.bottomRight());
    }

    // Each edge is placed from the count of modules before it, so that rounding to the
    // device's dots never accumulates along the code.
    void operator()(const BarsItem& item) const
    {
        if (item.modules <= 0)
            return;
        const QRectF box = device(item.box);
        const double module = box.width() / item.modules;
        int position = 0;
        for (size_t i = 0; i < item.widths.size(); ++i) {
            // Widths alternate bar and gap, beginning with a bar: for 2, 1, 3 the bars cover
            // modules 0 to 1 and 3 to 5.
            if (i % 2 == 0)
                p_.fillRect(QRectF(box.left() + position * module, box.top(), item.widths[i] * module, box.height()),
                            Qt::black);
            position += item.widths[i];
        }
    }

    void operator()(const MatrixItem& item) const
    {
        if (item.size <= 0)
            return;
        const QRectF box = device(item.box);
        const double module = box.width() / item.size;
        for (int y = 0; y < item.size; ++y) {
            const size_t row = size_t(y) * size_t(item.size);
            for (int x = 0; x < item.size;) {
                if (!item.dark[row + size_t(x)]) {
                    ++x;
                    continue;
                }
                // Neighbouring dark modules are filled as one rectangle, which leaves no seam
                // between them: dark, dark, light, dark gives a run of 2 at x 0 and a run of 1 at
                // x 3.
                int run = 1;
                while (x + run < item.size && item.dark[row + size_t(x + run)])
                    ++run;
                p_.fillRect(QRectF(box.left() + x * module, box.top() + y * module, run * module, module), Qt::black);
                x += run;
            }
        }
    }

private:
    QRectF device(const QRectF& mm) const { return QRectF(mm.topLeft() * k_, mm.size() * k_); }

    QString withPageNumbers(QString text) const
    {
        // The closing brace keeps {pagina} from matching inside {paginas}, so the order of the two
        // replacements does not matter.
        return text.replace(QLatin1String("{paginas}"), QString::number(page_.count))
            .replace(QLatin1String("{pagina}"), QString::number(page_.number));
    }

    QPainter& p_;
    const Page& page_;
    const double k_;
};

}  // namespace

void paintPage(QPainter& painter, const Page& page, double dotsPerMm)
{
    const PagePainter paint(painter, page, dotsPerMm);
    for (const Primitive& item : page.items)
        std::visit(paint, item);
}

}  // namespace qvx::report
