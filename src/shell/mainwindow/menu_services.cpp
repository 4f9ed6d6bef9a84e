#include "shell/mainwindow/menu_services.h"

#include "shell/startup/login_provisorio.h"

namespace qvx {

ServicosMenu& servicosMenu()
{
    static ServicosMenu servicos{loginProvisorio, {}, {}, {}, {}};
    return servicos;
}

}  // namespace qvx
