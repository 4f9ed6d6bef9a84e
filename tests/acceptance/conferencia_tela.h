#pragma once
// What of a window a cashier cannot reach or read on a 1024x768 terminal, as the window
// stands laid out: a frame larger than the screen, every visible button or pad outside the
// window (or, inside a scroll area, beyond where its scroll bars can bring it), every button
// whose caption does not fit it, and every grid column beyond its grid's width (and its
// horizontal scroll bar's reach), narrower than its title or than the text of a row in sight.

#include <QStringList>

class QWidget;

namespace qvx::test {

// One line per fault, naming the control by its caption (or its object name); empty when
// everything fits.
QStringList ConfereJanela(QWidget& tela);

}  // namespace qvx::test
