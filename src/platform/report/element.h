#pragma once
// The pieces a band is made of. Every element sits in a rectangle given in millimetres
// from the band's top left corner; its content may come from the row being printed.

#include <QRectF>
#include <QString>
#include <functional>
#include <vector>

#include "platform/report/primitives.h"

namespace qvx::report {

// Where the layout is when a band is printed: the page of the document (from 1) and,
// in a detail band, its row (from 0) and the row of the master band above it.
struct Context {
    int page = 1;
    int row = -1;
    int masterRow = -1;
};

using Condition = std::function<bool(const Context&)>;
using TextSource = std::function<QString(const Context&)>;

// How an element follows a band that grew with its text: it stays where it is, it gets
// taller with the band (frames and column rules), or it moves down with the band's bottom.
enum class Anchor { Top, Stretch, Bottom };

// How an element follows a band laid out wider or narrower than it was designed (a page
// whose side band takes part of the width): it stays at the left, it widens with the band,
// it moves with the band's right edge, or it keeps its place relative to the centre.
enum class HorizontalAnchor { Left, Stretch, Right, Centre };

class Element {
public:
    explicit Element(const QRectF& rect) : rect_(rect) {}
    virtual ~Element() = default;
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    const QRectF& rect() const { return rect_; }
    Anchor anchor() const { return anchor_; }
    bool isVisible(const Context& context) const { return !visible_ || visible_(context); }

    // Appends what the element draws, relative to the band, for a band of the given width
    // that is `widening` mm wider than designed (narrower when negative); returns how much
    // taller than its rectangle the content needs the element to be.
    double layout(const Context& context, double bandWidth, double widening, std::vector<Primitive>& out) const
    {
        return draw(context, placed(widening), bandWidth, out);
    }

protected:
    // What the element draws in the rectangle its horizontal anchor gives it.
    virtual double draw(const Context& context, const QRectF& rect, double bandWidth,
                        std::vector<Primitive>& out) const = 0;

    QRectF rect_;
    Anchor anchor_ = Anchor::Top;
    HorizontalAnchor across_ = HorizontalAnchor::Left;
    Condition visible_;

private:
    QRectF placed(double widening) const
    {
        switch (across_) {
        case HorizontalAnchor::Left: break;
        case HorizontalAnchor::Stretch: return rect_.adjusted(0, 0, widening, 0);
        case HorizontalAnchor::Right: return rect_.translated(widening, 0);
        case HorizontalAnchor::Centre: return rect_.translated(widening / 2, 0);
        }
        return rect_;
    }
};

// The setters every element shares, returning the concrete element so that calls chain.
template <class Derived>
class ElementBase : public Element {
public:
    using Element::Element;
    Derived& anchor(Anchor anchor)
    {
        anchor_ = anchor;
        return static_cast<Derived&>(*this);
    }
    Derived& anchor(HorizontalAnchor anchor)
    {
        across_ = anchor;
        return static_cast<Derived&>(*this);
    }
    Derived& visibleWhen(Condition condition)
    {
        visible_ = std::move(condition);
        return static_cast<Derived&>(*this);
    }
};

}  // namespace qvx::report
