#include "sales/reimpressao/telas_reimpressao.h"

#include "sales/reimpressao/frm_reimpressao_cupom.h"
#include "shell/screens/screen_registry.h"

namespace qvx::reimpressao {

void registrarTelas(ScreenRegistry& registry)
{
    // the ribbon's "Cancelar cupom" and "Reimprimir cupom" and the point of sale's Ctrl+Q
    registry.registerScreen(QStringLiteral("TfrmReimpressaoCupom"),
                            [](QWidget* owner, const ScreenArgs& args) -> QDialog* {
                                return new TfrmReimpressaoCupom(owner, args.value(QStringLiteral("modo")).toString());
                            });
}

}  // namespace qvx::reimpressao
