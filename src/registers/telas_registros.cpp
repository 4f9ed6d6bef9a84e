#include "registers/telas_registros.h"

#include "registers/frm_cons_categoria.h"
#include "registers/frm_cons_composicao.h"
#include "registers/frm_cons_produto.h"
#include "registers/frm_cons_setor.h"
#include "registers/frm_cons_unidade.h"
#include "registers/frm_detalhe_produto.h"
#include "shell/screens/screen_registry.h"

namespace qvx::registers {
namespace {

// A record window created with its key ("id"; 0 for a new record).
template <class D>
ScreenFactory registroPorChave()
{
    return [](QWidget* owner, const ScreenArgs& args) -> QDialog* {
        return new D(owner, args.value(QStringLiteral("id")).toInt());
    };
}

template <class L>
ScreenFactory lista()
{
    return [](QWidget* owner, const ScreenArgs&) -> QDialog* { return new L(owner); };
}

}  // namespace

void registrarTelas(ScreenRegistry& registry)
{
    registry.registerScreen(QStringLiteral("TfrmConsProduto"), lista<TfrmConsProduto>());
    registry.registerScreen(QStringLiteral("TfrmDetalheProduto"), [](QWidget* owner, const ScreenArgs& args) -> QDialog* {
        return TfrmDetalheProduto::Create(owner, args.value(QStringLiteral("iTag")).toInt(),
                                          args.value(QStringLiteral("id_material")).toInt());
    });
    registry.registerScreen(QStringLiteral("TfrmConsCategoria"), lista<TfrmConsCategoria>());
    registry.registerScreen(QStringLiteral("TfrmDetalheCategoria"), registroPorChave<TfrmDetalheCategoria>());
    registry.registerScreen(QStringLiteral("TfrmConsUnidade"), lista<TfrmConsUnidade>());
    registry.registerScreen(QStringLiteral("TfrmDetalheUnidade"), registroPorChave<TfrmDetalheUnidade>());
    registry.registerScreen(QStringLiteral("TfrmConsSetor"), lista<TfrmConsSetor>());
    registry.registerScreen(QStringLiteral("TfrmDetalheSetor"), registroPorChave<TfrmDetalheSetor>());
    registry.registerScreen(QStringLiteral("TfrmConsComposicao"), lista<TfrmConsComposicao>());
    registry.registerScreen(QStringLiteral("TfrmDetalheComposicao"), registroPorChave<TfrmDetalheComposicao>());
}

}  // namespace qvx::registers
