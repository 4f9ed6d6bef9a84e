/*
 * Moves, lengthens and measures page primitives by visiting the variant; LineItem holds a line
 * where the others hold a box, so it has its own branch each time.
 */
#include "platform/report/primitives.h"

#include "platform/report/overloaded.h"

namespace qvx::report {

void translate(Primitive& item, QPointF offset)
{
    std::visit(Overloaded{[&](LineItem& i) { i.line.translate(offset); }, [&](auto& i) { i.box.translate(offset); }},
               item);
}

void stretch(Primitive& item, double dy)
{
    std::visit(Overloaded{[&](LineItem& i) {
                              // Adding 1 keeps qFuzzyCompare usable near zero: 0 against 1e-15
                              // counts as level.
                              if (qFuzzyCompare(i.line.y1() + 1, i.line.y2() + 1))
                                  return;
                              // The lower end moves whichever way the line runs: y 10 to 4 with dy
                              // 3 becomes 13 to 4.
                              if (i.line.y2() > i.line.y1())
                                  i.line.setP2(i.line.p2() + QPointF(0, dy));
                              else
                                  i.line.setP1(i.line.p1() + QPointF(0, dy));
                          },
                          [&](auto& i) { i.box.setHeight(i.box.height() + dy); }},
               item);
}

QRectF bounds(const Primitive& item)
{
    return std::visit(Overloaded{[](const LineItem& i) { return QRectF(i.line.p1(), i.line.p2()).normalized(); },
                                 [](const auto& i) { return i.box; }},
                      item);
}

}  // namespace qvx::report
