/*
 * Hands every caller the same ServicosMenu, built empty on first use.
 */
#include "shell/mainwindow/menu_services.h"

namespace qvx {

ServicosMenu& servicosMenu()
{
    static ServicosMenu servicos;
    return servicos;
}

}  // namespace qvx
