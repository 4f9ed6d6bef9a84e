#include "shell/mainwindow/programa.h"

#include <QGuiApplication>
#include <QScreen>

#include "shell/mainwindow/frm_menu.h"

namespace qvx {

std::unique_ptr<TfrmMenu> iniciarPrograma()
{
    auto menu = std::make_unique<TfrmMenu>();
    if (!menu->FormCreate())
        return nullptr;
    // Where no window manager maximises it, the window still takes the whole screen.
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        menu->setGeometry(tela->availableGeometry());
    menu->showMaximized();
    if (!menu->FormShow())
        return nullptr;
    return menu;
}

}  // namespace qvx
