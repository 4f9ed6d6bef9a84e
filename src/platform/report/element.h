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

class Element {
public:
    explicit Element(const QRectF& rect) : rect_(rect) {}
    virtual ~Element() = default;
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    const QRectF& rect() const { return rect_; }
    Anchor anchor() const { return anchor_; }
    bool isVisible(const Context& context) const { return !visible_ || visible_(context); }

    // Appends what the element draws, relative to the band, for a band of the given
    // width; returns how much taller than its rectangle the content needs the element to be.
    virtual double layout(const Context& context, double bandWidth, std::vector<Primitive>& out) const = 0;

protected:
    QRectF rect_;
    Anchor anchor_ = Anchor::Top;
    Condition visible_;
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
    Derived& visibleWhen(Condition condition)
    {
        visible_ = std::move(condition);
        return static_cast<Derived&>(*this);
    }
};

}  // namespace qvx::report
