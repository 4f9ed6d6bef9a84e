#include "sales/caixa/telas_caixa.h"

#include "sales/caixa/frm_caixa_abertura_fechamento.h"
#include "sales/caixa/frm_caixa_lanca_movimento.h"
#include "sales/caixa/frm_caixa_status.h"
#include "shell/screens/screen_registry.h"

namespace qvx::caixa {
namespace {

QString modo(const ScreenArgs& args) { return args.value(QStringLiteral("modo")).toString(); }

}  // namespace

void registrarTelas(ScreenRegistry& registry)
{
    // the ribbon's "Caixa atual" and the main window's cash panel
    registry.registerScreen(QStringLiteral("TfrmCaixaStatus"), [](QWidget* owner, const ScreenArgs&) -> QDialog* {
        return TfrmCaixaStatus::Cria(owner).release();
    });
    // "Abertura de caixa" ("A"), "Fechamento de caixa" ("F") and the cash panel without a session
    registry.registerScreen(QStringLiteral("TfrmCaixaAberturaFechamento"),
                            [](QWidget* owner, const ScreenArgs& args) -> QDialog* {
                                return TfrmCaixaAberturaFechamento::Cria(owner, modo(args)).release();
                            });
    // "Suprimento (Entrada)" ("E") and "Sangria (Saída)" ("S")
    registry.registerScreen(QStringLiteral("TfrmCaixaLancaMovimento"),
                            [](QWidget* owner, const ScreenArgs& args) -> QDialog* {
                                return TfrmCaixaLancaMovimento::Cria(owner, modo(args)).release();
                            });
}

}  // namespace qvx::caixa
