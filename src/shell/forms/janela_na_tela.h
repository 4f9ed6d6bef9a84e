#pragma once
// A window held inside the screen: however it was placed (centred over its owner, low on the
// screen), its frame lies within the screen's free area. Its size is its own: a form fits a
// 1024x768 screen by its size and, where it holds more, by scrolling its fields.

#include <QRect>

class QWidget;

namespace qvx {

// Moves `janela` as little as it can so that its frame lies inside `area`; a frame larger
// than the area starts at its top left, so its title and first fields are in sight.
void MantemNaArea(QWidget& janela, const QRect& area);

// MantemNaArea on the free area of the window's screen (of the primary one when it has none).
void MantemNaTela(QWidget& janela);

}  // namespace qvx
