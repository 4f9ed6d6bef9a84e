#pragma once
// What a laid-out page draws, in millimetres from the page's top left corner. The layout
// decides every position and line break; painting only converts to the device.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QRectF>
#include <QStringList>
#include <variant>
#include <vector>

namespace qvx::report {

// Text lines in a box. With a rotation the lines run in the box turned about its centre
// (at 90 and 270 degrees the box's height is the line width).
struct TextItem {
    QRectF box;
    QFont font;
    QColor color = Qt::black;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    double rotation = 0;
    QStringList lines;
    double lineHeight = 0;
    bool clip = false;        // the lines overflow the box: cut them at its edges
    bool pageTokens = false;  // "{pagina}" and "{paginas}" are filled in when painted
};

struct ImageItem {
    QRectF box;
    QImage image;
    bool keepAspect = true;
    Qt::Alignment align = Qt::AlignCenter;
    double opacity = 1;
};

struct LineItem {
    QLineF line;
    double width = 0.2;
    QColor color = Qt::black;
    Qt::PenStyle style = Qt::SolidLine;
};

enum Side { kLeft = 1, kTop = 2, kRight = 4, kBottom = 8, kAllSides = 15 };

struct RectItem {
    QRectF box;
    double penWidth = 0.2;  // 0: no border
    QColor penColor = Qt::black;
    QColor fill;            // invalid: not filled
    int sides = kAllSides;
};

// A one-dimensional barcode: module counts of bar, space, bar, ... from the left,
// spread over the box.
struct BarsItem {
    QRectF box;
    std::vector<int> widths;
    int modules = 0;
};

// A square module matrix (QR code) drawn as large as fits, centred in the box.
struct MatrixItem {
    QRectF box;
    int size = 0;
    std::vector<bool> dark;  // row by row
};

using Primitive = std::variant<TextItem, ImageItem, LineItem, RectItem, BarsItem, MatrixItem>;

void translate(Primitive& item, QPointF offset);
// Makes the item taller by dy (a box grows at its bottom; a vertical line gets longer;
// a horizontal line stays as it is).
void stretch(Primitive& item, double dy);
// The item's bounding box on the page.
QRectF bounds(const Primitive& item);

}  // namespace qvx::report
