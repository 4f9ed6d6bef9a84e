/*
 * Fills the screen registry with pairs of a name and a factory. No window is built here: a factory
 * builds its window when it is called with an owner and the opener's ScreenArgs, and hands it back
 * as a QDialog pointer. Windows that need only an owner go through one template and windows opened
 * by "id" through another; the rest have a lambda that reads its own argument names or calls the
 * window's static creation function. The factories capture nothing, so they share no state and
 * their order here does not matter to them.
 */
#include "registers/telas_registros.h"

#include "registers/clientes/frm_cons_cliente.h"
#include "registers/clientes/frm_detalhe_cliente.h"
#include "registers/contas/frm_cons_conta.h"
#include "registers/contas/frm_cons_conta_corrente.h"
#include "registers/estoque/frm_ajuste_estoque.h"
#include "registers/estoque/frm_movimento_estoque.h"
#include "registers/estoque/frm_transferencia_estoque.h"
#include "registers/fornecedores/frm_cons_fornecedor.h"
#include "registers/fornecedores/frm_detalhe_fornecedor.h"
#include "registers/localidades/frm_cons_bairro.h"
#include "registers/localidades/frm_cons_cidade.h"
#include "registers/mesas/frm_detalhe_mesa.h"
#include "registers/mesas/frm_vinculacao_mesa_ambiente.h"
#include "registers/ncm/frm_detalhe_ncm.h"
#include "registers/opcionais/frm_cons_opcionais.h"
#include "registers/pagamento/frm_cons_condicao_pagamento.h"
#include "registers/pagamento/frm_cons_forma_pgto.h"
#include "registers/produtos/frm_cons_categoria.h"
#include "registers/produtos/frm_cons_composicao.h"
#include "registers/produtos/frm_cons_produto.h"
#include "registers/produtos/frm_cons_setor.h"
#include "registers/produtos/frm_cons_unidade.h"
#include "registers/produtos/frm_detalhe_produto.h"
#include "registers/produtos/frm_etiqueta_produto.h"
#include "registers/produtos/frm_produto_duplicar.h"
#include "registers/produtos/frm_produto_reajuste_preco.h"
#include "registers/promocoes/frm_cons_promocao.h"
#include "registers/promocoes/frm_detalhe_promocao.h"
#include "shell/screens/screen_registry.h"

namespace qvx::cadastros {
namespace {

// A record window created with its key ("id"; 0 for a new record).
template <class D>
ScreenFactory registroPorChave()
{
    // Turning a D pointer into a QDialog pointer needs D's full definition, so a window added
    // below also needs its header among the includes.
    return [](QWidget* owner, const ScreenArgs& args) -> QDialog* {
        // toInt gives 0 for a value that does not convert, and 0 asks for a new record, so a wrong
        // argument is not reported here.
        return new D(owner, args.value(QStringLiteral("id")).toInt());
    };
}

// For windows built from their owner alone. The factory leaves its ScreenArgs unnamed, so whatever
// an opener passes is dropped; a window that must receive a key needs registroPorChave or a lambda
// of its own.
template <class L>
ScreenFactory lista()
{
    return [](QWidget* owner, const ScreenArgs&) -> QDialog* { return new L(owner); };
}

}  // namespace

// The names are plain text that the compiler does not tie to the classes. Renaming a class leaves
// its entry's name as it was, and changing a name here means changing it wherever the screen is
// opened.
void registrarTelas(ScreenRegistry& registry)
{
    registry.registerScreen(QStringLiteral("TfrmConsProduto"), lista<TfrmConsProduto>());
    // The product window takes two numbers, iTag and id_material, and reads no "id", so openers
    // must use these argument names.
    registry.registerScreen(QStringLiteral("TfrmDetalheProduto"), [](QWidget* owner, const ScreenArgs& args) -> QDialog* {
        return TfrmDetalheProduto::Create(owner, args.value(QStringLiteral("iTag")).toInt(),
                                          args.value(QStringLiteral("id_material")).toInt());
    });
    // The key is again id_material, as for the product window, and it goes to Create instead of a
    // constructor.
    registry.registerScreen(QStringLiteral("TfrmProdutoDuplicar"), [](QWidget* owner, const ScreenArgs& args) -> QDialog* {
        return TfrmProdutoDuplicar::Create(owner, args.value(QStringLiteral("id_material")).toInt());
    });
    registry.registerScreen(QStringLiteral("TfrmProdutoReajustePreco"), lista<TfrmProdutoReajustePreco>());
    registry.registerScreen(QStringLiteral("TfrmEtiquetaProduto"), lista<TfrmEtiquetaProduto>());
    registry.registerScreen(QStringLiteral("TfrmConsCategoria"), lista<TfrmConsCategoria>());
    // No header named after this window is included; its definition arrives through one of the
    // headers above, as do those of the unit, sector, composition and optional detail windows.
    registry.registerScreen(QStringLiteral("TfrmDetalheCategoria"), registroPorChave<TfrmDetalheCategoria>());
    registry.registerScreen(QStringLiteral("TfrmConsUnidade"), lista<TfrmConsUnidade>());
    registry.registerScreen(QStringLiteral("TfrmDetalheUnidade"), registroPorChave<TfrmDetalheUnidade>());
    registry.registerScreen(QStringLiteral("TfrmConsSetor"), lista<TfrmConsSetor>());
    registry.registerScreen(QStringLiteral("TfrmDetalheSetor"), registroPorChave<TfrmDetalheSetor>());
    registry.registerScreen(QStringLiteral("TfrmConsComposicao"), lista<TfrmConsComposicao>());
    registry.registerScreen(QStringLiteral("TfrmDetalheComposicao"), registroPorChave<TfrmDetalheComposicao>());
    registry.registerScreen(QStringLiteral("TfrmConsFormaPgto"), lista<TfrmConsFormaPgto>());
    registry.registerScreen(QStringLiteral("TfrmConsCondicaoPagamento"), lista<TfrmConsCondicaoPagamento>());
    registry.registerScreen(QStringLiteral("TfrmConsContaCorrente"), lista<TfrmConsContaCorrente>());
    registry.registerScreen(QStringLiteral("TfrmConsConta"), lista<TfrmConsConta>());
    registry.registerScreen(QStringLiteral("TfrmConsBairro"), lista<TfrmConsBairro>());
    registry.registerScreen(QStringLiteral("TfrmConsCidade"), lista<TfrmConsCidade>());
    // In spite of the Detalhe in its name this window takes no key: an "id" passed to it is
    // ignored. The same holds for TfrmDetalhemesa below.
    registry.registerScreen(QStringLiteral("TfrmDetalhencm"), lista<TfrmDetalhencm>());
    registry.registerScreen(QStringLiteral("TfrmConsFornecedor"), lista<TfrmConsFornecedor>());
    registry.registerScreen(QStringLiteral("TfrmDetalheFornecedor"), registroPorChave<TfrmDetalheFornecedor>());
    registry.registerScreen(QStringLiteral("TfrmConsOpcionais"), lista<TfrmConsOpcionais>());
    registry.registerScreen(QStringLiteral("TfrmDetalheOpcional"), registroPorChave<TfrmDetalheOpcional>());
    registry.registerScreen(QStringLiteral("TfrmDetalhemesa"), lista<TfrmDetalhemesa>());
    registry.registerScreen(QStringLiteral("TfrmVinculacaomesaeambiente"), lista<TfrmVinculacaomesaeambiente>());
    registry.registerScreen(QStringLiteral("TfrmConsPromocao"), lista<TfrmConsPromocao>());
    // The constructor is private, so registroPorChave cannot build this window. Create gives null
    // when the identify dialog was cancelled or refused, and the factory passes that null on, so
    // whoever opens the screen must expect it.
    registry.registerScreen(QStringLiteral("TfrmDetalhePromocao"), [](QWidget* owner, const ScreenArgs& args) -> QDialog* {
        return TfrmDetalhePromocao::Create(owner, args.value(QStringLiteral("id")).toInt());
    });
    registry.registerScreen(QStringLiteral("TfrmConsCliente"), lista<TfrmConsCliente>());
    // "editar": opened with its edit button already pressed (the invoice list's "Editar cliente")
    registry.registerScreen(QStringLiteral("TfrmDetalheCliente"), [](QWidget* owner, const ScreenArgs& args) -> QDialog* {
        // Held by its own type, not as a QDialog, because Editar is called on it before it is
        // returned.
        TfrmDetalheCliente* f = TfrmDetalheCliente::Create(owner, args.value(QStringLiteral("id")).toInt());
        // The pointer is tested first, so a null from Create never reaches Editar. With "editar"
        // absent or false the window stays as Create made it.
        if (f && args.value(QStringLiteral("editar")).toBool())
            f->Editar();
        return f;
    });
    // Both arguments go on as they come: id_item as a number and tipo as text. No value of tipo is
    // checked here.
    registry.registerScreen(QStringLiteral("TfrmMovimentoEstoque"), [](QWidget* owner, const ScreenArgs& args) -> QDialog* {
        return TfrmMovimentoEstoque::Create(owner, args.value(QStringLiteral("id_item")).toInt(),
                                            args.value(QStringLiteral("tipo")).toString());
    });
    // This window and the transfer below come from a static function spelled create, in lower
    // case, and take no arguments from the opener.
    registry.registerScreen(QStringLiteral("TfrmAjusteestoque"), [](QWidget* owner, const ScreenArgs&) -> QDialog* {
        return TfrmAjusteestoque::create(owner);
    });
    registry.registerScreen(QStringLiteral("TfrmTransferenciaestoque"), [](QWidget* owner, const ScreenArgs&) -> QDialog* {
        return TfrmTransferenciaestoque::create(owner);
    });
}

}  // namespace qvx::cadastros
