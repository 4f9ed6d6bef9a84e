/*
 * Ties the screen's name to a factory that ignores the arguments and passes on Create's null when
 * opening is refused.
 */
#include "sales/balcao/telas_balcao.h"

#include "sales/balcao/frm_venda_balcao.h"
#include "shell/screens/screen_registry.h"

namespace qvx::balcao {

void registrarTelas(ScreenRegistry& registry)
{
    registry.registerScreen(QStringLiteral("TfrmVendaBalcao"), [](QWidget* owner, const ScreenArgs&) -> QDialog* {
        return TfrmVendaBalcao::Create(owner);
    });
}

}  // namespace qvx::balcao
