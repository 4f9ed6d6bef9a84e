/*
 * Clamps a window's frame into a screen rectangle, moving the window only when its position
 * changes.
 */
#include "shell/forms/janela_na_tela.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace qvx {

void MantemNaArea(QWidget& janela, const QRect& area)
{
    if (area.isEmpty())
        return;
    const QRect moldura = janela.frameGeometry();
    // right() is the last pixel, hence the + 1: an area from 0 to 1023 and a frame 800 wide allow
    // x up to 224. The inner max keeps the upper bound from falling below the lower one, which
    // std::clamp forbids.
    const int x = std::clamp(moldura.left(), area.left(), std::max(area.left(), area.right() + 1 - moldura.width()));
    const int y = std::clamp(moldura.top(), area.top(), std::max(area.top(), area.bottom() + 1 - moldura.height()));
    if (x != moldura.left() || y != moldura.top())
        janela.move(x, y);
}

void MantemNaTela(QWidget& janela)
{
    const QScreen* tela = janela.screen() ? janela.screen() : QGuiApplication::primaryScreen();
    if (tela)
        MantemNaArea(janela, tela->availableGeometry());
}

}  // namespace qvx
