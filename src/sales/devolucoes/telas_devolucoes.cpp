#include "sales/devolucoes/telas_devolucoes.h"

#include "sales/devolucoes/frm_controle_devolucao_consulta_venda.h"
#include "shell/screens/screen_registry.h"

namespace qvx::devolucoes {

void registrarTelas(ScreenRegistry& registry)
{
    // the main window opens it for returns alone; the point of sale in return-at-sale mode
    registry.registerScreen(QStringLiteral("TfrmControleDevolucaoConsultaVenda"),
                            [](QWidget* owner, const ScreenArgs& args) -> QDialog* {
                                return TfrmControleDevolucaoConsultaVenda::Cria(
                                           owner, args.value(QStringLiteral("devolucao_na_venda")).toBool())
                                    .release();
                            });
}

}  // namespace qvx::devolucoes
