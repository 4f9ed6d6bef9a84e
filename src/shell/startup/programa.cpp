/*
 * Creates the main window and shows it maximized between FormCreate() and FormShow(). When either
 * returns false the window is destroyed and the result is null.
 */
#include "shell/startup/programa.h"

#include "shell/mainwindow/frm_menu.h"

namespace qvx {

std::unique_ptr<TfrmMenu> iniciarPrograma()
{
    auto menu = std::make_unique<TfrmMenu>();
    if (!menu->FormCreate())
        return nullptr;
    menu->showMaximized();
    if (!menu->FormShow())
        return nullptr;
    return menu;
}

}  // namespace qvx
