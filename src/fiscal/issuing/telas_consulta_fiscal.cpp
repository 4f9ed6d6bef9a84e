/*
 * Ties a screen name to a factory: whenever the registry runs it, a new dialog is built with its
 * own CriaOperacoesFiscais() result.
 */
#include "fiscal/issuing/telas_consulta_fiscal.h"

#include "fiscal/issuing/frm_cons_venda_sat.h"
#include "shell/screens/screen_registry.h"

namespace qvx::issuing {

void registrarTelaConsultaFiscal(ScreenRegistry& registry)
{
    registry.registerScreen(QStringLiteral("TfrmConsVendaSAT"), [](QWidget* owner, const ScreenArgs&) -> QDialog* {
        return new TfrmConsVendaSAT(owner, CriaOperacoesFiscais());
    });
}

}  // namespace qvx::issuing
