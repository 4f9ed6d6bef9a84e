#pragma once
// A window held inside the screen: however it was sized and placed (centred over its owner,
// a saved size), its frame lies within the screen's free area, shrunk to it when larger.

#include <QRect>

class QWidget;

namespace qvx {

// Shrinks `janela` so that its frame fits `area` (not below its minimum size, which a form
// meets by scrolling its fields) and moves it so that its frame lies inside `area`, as near
// as it can to where it was.
void MantemNaArea(QWidget& janela, const QRect& area);

// MantemNaArea on the free area of the window's screen (of the primary one when it has none).
void MantemNaTela(QWidget& janela);

}  // namespace qvx
