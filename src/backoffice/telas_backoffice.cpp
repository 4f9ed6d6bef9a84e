#include "backoffice/telas_backoffice.h"

#include "backoffice/frm_controle_contas_pagar.h"
#include "backoffice/frm_controle_contas_receber_fiado.h"
#include "backoffice/relatorios/telas_relatorios.h"
#include "shell/screens/screen_registry.h"

namespace qvx::backoffice {

void registrarTelas(ScreenRegistry& registry)
{
    // the ribbon's "Contas a pagar" and "Relatório de contas a pagar"
    registry.registerScreen(QStringLiteral("TfrmControleContasPagar"),
                            [](QWidget* owner, const ScreenArgs&) -> QDialog* {
                                return new TfrmControleContasPagar(owner);
                            });
    // the ribbon's "Contas a receber" and the point of sale's customer receipt
    registry.registerScreen(QStringLiteral("TfrmControleContasReceberFiado"),
                            [](QWidget* owner, const ScreenArgs&) -> QDialog* {
                                return new TfrmControleContasReceberFiado(owner);
                            });
    registrarTelasRelatorios(registry);
}

}  // namespace qvx::backoffice
