#include "sales/fechamento/telas_fechamento.h"

#include "sales/fechamento/frm_pdv_fechamento.h"
#include "shell/screens/screen_registry.h"

namespace qvx::fechamento {

void registrarTelas(ScreenRegistry& registry)
{
    registry.registerScreen(QStringLiteral("TfrmPDVFechamento"), [](QWidget* owner, const ScreenArgs& args) -> QDialog* {
        return TfrmPDVFechamento::Cria(owner, args.value(QStringLiteral("id_venda")).toInt(),
                                       args.value(QStringLiteral("devolucao")).toBool(),
                                       args.value(QStringLiteral("valor_devolucao")).toDouble(),
                                       args.value(QStringLiteral("desconto_atacado")).toDouble(),
                                       args.value(QStringLiteral("atacado")).toBool(),
                                       args.value(QStringLiteral("reimprimir")).toBool());
    });
}

}  // namespace qvx::fechamento
