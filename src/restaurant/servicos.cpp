/*
 * Connects the restaurant's dialogs and kitchen queue to the sale screens and main menu by storing
 * functions in their service tables. Those callers can then reach them without including
 * restaurant headers. Nothing is opened at registration; each dialog is created when its entry is
 * called and destroyed on return.
 */
#include "restaurant/servicos.h"

#include "restaurant/cozinha/fila_cozinha.h"
#include "restaurant/itens/frm_controle_mesa_itens_acoes.h"
#include "restaurant/itens/frm_venda_item_fracionado.h"
#include "sales/servicos_restaurante.h"
#include "shell/mainwindow/frm_menu.h"
#include "shell/mainwindow/menu_services.h"
#include "shell/modal_dialog.h"

namespace qvx::restaurante {

void registrarServicos()
{
    ServicosRestaurante& servicos = servicosRestaurante();
    servicos.itensAcoes = [](QWidget* sender, const PedidoItensAcoes& pedido) {
        TfrmControleMesaItensAcoes dialogo(sender, pedido.id_venda, pedido.id_usuario, pedido.modoTela,
                                           pedido.ModoTouch, pedido.ModoTemporario);
        executarModal(dialogo);
        // Copied out after the modal run ends and before the dialog goes out of scope.
        return ResultadoItensAcoes{dialogo.Tag(), dialogo.item_exclusao};
    };
    servicos.itemFracionado = [](QWidget* sender, bool habilita_valor_unitario, bool b_item_maior_valor,
                                 bool b_70pc_categoria_diferente) -> std::optional<QList<ParteItemFracionado>> {
        TfrmVendaItemFracionado dialogo(sender, habilita_valor_unitario, b_item_maior_valor,
                                        b_70pc_categoria_diferente);
        executarModal(dialogo);
        // Only a Tag of 1 counts as confirmed; any other way of closing returns no parts.
        if (dialogo.Tag() != 1)
            return std::nullopt;
        return dialogo.cdsItens;
    };
    // One queue per program: it remembers which places' failures were already told, and it is
    // ended while the application lives.
    servicosMenu().filaImpressao = [](TfrmMenu& menu) {
        // While there is no queue the timer tick does nothing.
        if (FilaCozinha* fila = FilaCozinha::DoPrograma())
            fila->TmImpMobileTimer(menu.TmImpMobile);
    };
}

}  // namespace qvx::restaurante
