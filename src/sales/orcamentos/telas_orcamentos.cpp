/*
 * Registers the quote editor and the quote list by name, each with a factory that reads its
 * arguments from the caller's map and builds the dialog. The argument names must match the
 * caller's: a misspelt one just yields the default.
 */
#include "sales/orcamentos/telas_orcamentos.h"

#include "sales/orcamentos/frm_consulta_orcamento.h"
#include "sales/orcamentos/frm_orcamento.h"
#include "shell/screens/screen_registry.h"

namespace qvx::orcamentos {

void registrarTelas(ScreenRegistry& registry)
{
    registry.registerScreen(QStringLiteral("TfrmOrcamento"), [](QWidget* owner, const ScreenArgs& args) -> QDialog* {
        return new TfrmOrcamento(owner, args.value(QStringLiteral("id_orcamento")).toInt());
    });
    // the point of sale and the invoice module pass the state, closing type and platform user
    registry.registerScreen(QStringLiteral("TfrmConsultaorcamento"), [](QWidget* owner, const ScreenArgs& args) -> QDialog* {
        // Without arguments the list gets state 4, "P" and seller 0.
        return new TfrmConsultaorcamento(owner, args.value(QStringLiteral("situacao"), kPendente).toInt(),
                                         args.value(QStringLiteral("tipo_finalizacao"), kParaPdv).toString(),
                                         args.value(QStringLiteral("vendedorIfood"), 0).toInt());
    });
}

}  // namespace qvx::orcamentos
