/*
 * Registers the point of sale under the name TfrmPDV; the window is created when the registry
 * calls the function.
 */
#include "sales/pdv/telas_pdv.h"

#include "sales/pdv/frm_pdv.h"
#include "shell/screens/screen_registry.h"

namespace qvx::pdv {

void registrarTelas(ScreenRegistry& registry)
{
    registry.registerScreen(QStringLiteral("TfrmPDV"),
                            [](QWidget* owner, const ScreenArgs&) -> QDialog* { return TfrmPDV::Create(owner); });
}

}  // namespace qvx::pdv
