/*
 * Registers the fiscal menu under its class name; each opening builds a new dialog whose parent is
 * the given owner.
 */
#include "sales/ecf/telas_ecf.h"

#include "sales/ecf/frm_pdv_menu_fiscal_ecf.h"
#include "shell/screens/screen_registry.h"

namespace qvx::ecf {

void registrarTelas(ScreenRegistry& registro)
{
    registro.registerScreen(QStringLiteral("TfrmPDVMenuFiscalECF"), [](QWidget* owner, const ScreenArgs&) -> QDialog* {
        return new TfrmPDVMenuFiscalECF(owner);
    });
}

}  // namespace qvx::ecf
