#pragma once
// Paper of a document: A4 either way, a custom sheet or label, or a receipt roll whose
// page is as long as its content.

#include <QSizeF>

namespace qvx::report {

struct Margins {
    double left = 10, top = 10, right = 10, bottom = 10;  // mm
};

class PageFormat {
public:
    enum class Orientation { Portrait, Landscape };

    static PageFormat a4(Orientation orientation = Orientation::Portrait);
    static PageFormat custom(double widthMm, double heightMm);
    // Paper of the given width (80 mm, 58 mm) and unlimited height: the whole document
    // is one page.
    static PageFormat roll(double widthMm);

    double width() const { return width_; }
    // 0 for a roll.
    double height() const { return height_; }
    bool unlimitedHeight() const { return height_ <= 0; }

    const Margins& margins() const { return margins_; }
    PageFormat& setMargins(const Margins& margins);
    double contentWidth() const { return width_ - margins_.left - margins_.right; }

private:
    PageFormat(double width, double height, Margins margins);
    double width_;
    double height_;
    Margins margins_;
};

}  // namespace qvx::report
