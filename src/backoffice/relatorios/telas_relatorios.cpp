/*
 * Fills the screen registry with the report dialogs, each entry pairing a name with a lambda that
 * builds its dialog for a given owner. The lambdas capture nothing, so they depend on no object of
 * this code after the registration returns. The first three read a number from the screen
 * arguments and pass it to the constructor; the others ignore the arguments. The names are plain
 * strings, so a changed spelling here is not caught at compile time in the code that opens a
 * screen by it.
 */
#include "backoffice/relatorios/telas_relatorios.h"

#include "backoffice/relatorios/frm_grafico_vendas.h"
#include "backoffice/relatorios/frm_relatorio_estoque.h"
#include "backoffice/relatorios/frm_relatorio_historico_vendas_cliente.h"
#include "backoffice/relatorios/frm_relatorio_vendas.h"
#include "backoffice/relatorios/frm_relatorios_simples.h"
#include "shell/screens/screen_registry.h"

namespace qvx::backoffice {

void registrarTelasRelatorios(ScreenRegistry& registry)
{
    registry.registerScreen(QStringLiteral("TfrmRelatorioVendas"), [](QWidget* owner, const ScreenArgs& args) -> QDialog* {
        // toInt() gives 0 for a value it cannot convert, the same number as the first index of the
        // report list, so the form cannot tell the two apart.
        return new TfrmRelatorioVendas(owner, args.value(QStringLiteral("relatorio")).toInt());
    });
    registry.registerScreen(QStringLiteral("TfrmRelatorioEstoque"), [](QWidget* owner, const ScreenArgs& args) -> QDialog* {
        return new TfrmRelatorioEstoque(owner, args.value(QStringLiteral("relatorio")).toInt());
    });
    registry.registerScreen(QStringLiteral("TfrmGraficoVendas"), [](QWidget* owner, const ScreenArgs& args) -> QDialog* {
        // The key differs from that of the two forms above: a number passed as "relatorio" is not
        // read here.
        return new TfrmGraficoVendas(owner, args.value(QStringLiteral("grafico")).toInt());
    });
    registry.registerScreen(QStringLiteral("TfrmRelatorioHistoricoVendasCliente"),
                            [](QWidget* owner, const ScreenArgs&) -> QDialog* {
                                return new TfrmRelatorioHistoricoVendasCliente(owner);
                            });
    registry.registerScreen(QStringLiteral("TfrmRelatorioMovimentoContaCliente"),
                            [](QWidget* owner, const ScreenArgs&) -> QDialog* {
                                return new TfrmRelatorioMovimentoContaCliente(owner);
                            });
    registry.registerScreen(QStringLiteral("TfrmRelatorioAniversariantes"),
                            [](QWidget* owner, const ScreenArgs&) -> QDialog* {
                                return new TfrmRelatorioAniversariantes(owner);
                            });
    registry.registerScreen(QStringLiteral("TfrmRelatorioABC"), [](QWidget* owner, const ScreenArgs&) -> QDialog* {
        return new TfrmRelatorioABC(owner);
    });
    registry.registerScreen(QStringLiteral("TfrmRelatorioABCPagamentos"),
                            [](QWidget* owner, const ScreenArgs&) -> QDialog* {
                                return new TfrmRelatorioABCPagamentos(owner);
                            });
}

}  // namespace qvx::backoffice
