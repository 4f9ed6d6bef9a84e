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
    // the window manager's frame, known once the window is mapped (none before)
    const QSize margem = janela.frameGeometry().size() - janela.geometry().size();
    const QSize maximo = (area.size() - margem).expandedTo(janela.minimumSize());
    if (janela.width() > maximo.width() || janela.height() > maximo.height())
        janela.resize(janela.size().boundedTo(maximo));
    const QRect moldura = janela.frameGeometry();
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
