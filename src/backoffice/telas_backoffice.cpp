/*
 * Fills the screen registry with the back office's dialogs for payables, receivables and invoices,
 * then hands the same registry on for the report forms. Each entry is a lambda that runs when its
 * screen is built, so the login user and the access checks are taken at that moment and not at
 * registration. Two of the lambdas ask for access first and return a null dialog when no user
 * comes back, so code that opens these screens has to cope with getting none.
 */
#include "backoffice/telas_backoffice.h"

#include "backoffice/contas/frm_controle_contas_pagar.h"
#include "backoffice/contas/frm_controle_contas_receber_fiado.h"
#include "backoffice/nota_entrada/frm_controle_nota_fiscal_entrada.h"
#include "backoffice/nota_entrada/frm_controle_nota_fiscal_entrada_importacao.h"
#include "backoffice/nota_entrada/frm_detalhe_nota_fiscal_entrada.h"
#include "backoffice/nota_saida/frm_controle_nota_fiscal_saida.h"
#include "backoffice/nota_saida/frm_detalhe_nota_saida.h"
#include "backoffice/relatorios/telas_relatorios.h"
#include "shell/rec_proj.h"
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
    // the ribbon's "NFe": the invoices and the stock they post are the login user's
    registry.registerScreen(QStringLiteral("TfrmControleNotaFiscalSaida"),
                            [](QWidget* owner, const ScreenArgs&) -> QDialog* {
                                // RecProj is read inside the lambda: captured at registration
                                // instead, the user would stay the one known at that time, even
                                // after a later login.
                                return new TfrmControleNotaFiscalSaida(owner, RecProj.iUsuario);
                            });
    // the outgoing invoice list's "Incluir" and "Alterar"
    registry.registerScreen(QStringLiteral("TfrmDetalheNotaSaida"),
                            [](QWidget* owner, const ScreenArgs& args) -> QDialog* {
                                // The invoice id goes before the user id. Both are plain ints, so
                                // swapping them would still compile.
                                return new TfrmDetalheNotaSaida(owner,
                                                                args.value(QStringLiteral("id_nota_saida")).toInt(),
                                                                args.value(QStringLiteral("id_usuario_nota")).toInt());
                            });
    // the ribbon's "NFE de entrada"
    registry.registerScreen(QStringLiteral("TfrmControleNotaFiscalEntrada"),
                            [](QWidget* owner, const ScreenArgs&) -> QDialog* {
                                // The access check runs before the dialog exists, so a refusal
                                // leaves nothing to destroy.
                                const std::optional<int> usuario = AcessoNotaFiscalEntrada(owner);
                                // This tests whether the optional holds a user, not the number
                                // itself: a user id of 0 would pass.
                                if (!usuario)
                                    return nullptr;
                                return new TfrmControleNotaFiscalEntrada(owner, *usuario);
                            });
    // the incoming invoice list's "Incluir" and "Alterar"
    registry.registerScreen(QStringLiteral("TfrmDetalheNotaFiscalEntrada"),
                            [](QWidget* owner, const ScreenArgs& args) -> QDialog* {
                                // Here the user id comes before the invoice id, the reverse of the
                                // outgoing invoice's detail form, so the argument lines cannot be
                                // copied from one to the other.
                                return new TfrmDetalheNotaFiscalEntrada(
                                    owner, args.value(QStringLiteral("id_usuario_nota")).toInt(),
                                    args.value(QStringLiteral("id_nota_entrada")).toInt());
                            });
    // the incoming invoice list's "Importar XML" and the stock movement's "NFE Entrada varios itens"
    registry.registerScreen(QStringLiteral("TfrmControleNotaFiscalEntradaImportacao"),
                            [](QWidget* owner, const ScreenArgs& args) -> QDialog* {
                                const std::optional<int> usuario = AcessoImportacaoNotaEntrada(owner);
                                if (!usuario)
                                    return nullptr;
                                // Two users reach the form: the one named by the opening screen in
                                // "id_usuario", then the one the access check returned.
                                return new TfrmControleNotaFiscalEntradaImportacao(
                                    owner, args.value(QStringLiteral("id_usuario")).toInt(), *usuario);
                            });
    registrarTelasRelatorios(registry);
}

}  // namespace qvx::backoffice
