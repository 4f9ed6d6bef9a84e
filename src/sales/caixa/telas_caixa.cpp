#include "sales/caixa/telas_caixa.h"

#include "sales/caixa/frm_caixa_status.h"
#include "shell/screens/screen_registry.h"

namespace qvx::caixa {

void registrarTelas(ScreenRegistry& registry)
{
    // the ribbon's "Caixa atual" and the main window's cash panel
    registry.registerScreen(QStringLiteral("TfrmCaixaStatus"), [](QWidget* owner, const ScreenArgs&) -> QDialog* {
        return TfrmCaixaStatus::Cria(owner).release();
    });
}

}  // namespace qvx::caixa
