/*
 * Ties the sale closing dialog to a screen name, so that other screens can open it through the
 * registry.
 */
#include "sales/fechamento/telas_fechamento.h"

#include "sales/fechamento/frm_pdv_fechamento.h"
#include "shell/screens/screen_registry.h"

namespace qvx::fechamento {

// The arguments are the ones the point of sale and the counter sale pass.
void registrarTelas(ScreenRegistry& registry)
{
    // The keys must match the callers' spelling exactly. Cria takes the values by position, and
    // bool and double convert into each other silently, so a swapped pair would still compile.
    registry.registerScreen(QStringLiteral("TfrmPDVFechamento"), [](QWidget* owner, const ScreenArgs& args) -> QDialog* {
        return TfrmPDVFechamento::Cria(owner, args.value(QStringLiteral("id_venda")).toInt(),
                                       args.value(QStringLiteral("modo_devolucao_pdv")).toBool(),
                                       args.value(QStringLiteral("valor_devolucao")).toDouble(),
                                       args.value(QStringLiteral("valor_desconto_atacado")).toDouble(),
                                       args.value(QStringLiteral("bAtingiuQtdeAtacado")).toBool(),
                                       args.value(QStringLiteral("bReemprimirCupom")).toBool());
    });
}

}  // namespace qvx::fechamento
