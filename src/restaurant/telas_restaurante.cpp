#include "restaurant/telas_restaurante.h"

#include "restaurant/cozinha/frm_monitor_preparo.h"
#include "restaurant/entrega/frm_controle_delivery.h"
#include "restaurant/entrega/frm_controle_delivery_detalhe_venda.h"
#include "restaurant/fechamento/frm_controle_mesa_fechamento.h"
#include "restaurant/fechamento/frm_juncaoefechamentocomanda.h"
#include "restaurant/mesas/dialogos_mesa.h"
#include "restaurant/mesas/frm_controle_mesa.h"
#include "restaurant/mesas/frm_controle_mesa_juntar.h"
#include "restaurant/mesas/frm_controle_mesa_juntar_transferir.h"
#include "restaurant/mesas/frm_controle_mesa_pagamento_antecipado.h"
#include "restaurant/mesas/frm_transferencia_item.h"
#include "restaurant/toque/frm_venda_balcao_touch.h"
#include "restaurant/toque/frm_venda_item_fracionado_touch.h"
#include "restaurant/toque/frm_venda_touch.h"
#include "restaurant/toque/frm_venda_touch_insercao.h"
#include "shell/mainwindow/ribbon_commands.h"
#include "shell/screens/screen_registry.h"

namespace qvx::restaurante {

void registrarTelas(ScreenRegistry& registry)
{
    registry.registerScreen(QStringLiteral("TfrmJuncaoefechamentocomanda"),
                            [](QWidget* owner, const ScreenArgs&) -> QDialog* {
                                return TfrmJuncaoefechamentocomanda::Create(owner);
                            });
    // The ribbon's "Mesas" passes tipo "M", its "Comanda" tipo "C".
    registry.registerScreen(QStringLiteral("TfrmControleMesa"), [](QWidget* owner, const ScreenArgs& args) -> QDialog* {
        return TfrmControleMesa::Create(owner, args.value(QStringLiteral("tipo")).toString());
    });
    // The table screen, the joining screens and the touch screens close a sale here; "touch"
    // widens it by the keypad.
    registry.registerScreen(QStringLiteral("TfrmControleMesaFechamento"),
                            [](QWidget* owner, const ScreenArgs& args) -> QDialog* {
                                return TfrmControleMesaFechamento::Cria(owner,
                                                                        args.value(QStringLiteral("id_venda")).toInt(),
                                                                        args.value(QStringLiteral("touch")).toBool());
                            });
    // The table screens' advance payments; opened only for a user with the permission.
    registry.registerScreen(QStringLiteral("TfrmControleMesaPagamentoAntecipado"),
                            [](QWidget* owner, const ScreenArgs& args) -> QDialog* {
                                return TfrmControleMesaPagamentoAntecipado::Cria(
                                    owner, args.value(QStringLiteral("id_venda")).toInt(),
                                    args.value(QStringLiteral("touch")).toBool());
                            });
    // Moving a table's sale, joining tables or tabs and transferring items: the callers
    // confirm the permission their settings ask for and refresh on Accepted.
    registry.registerScreen(QStringLiteral("TfrmControleMesaJuntarTransferir"),
                            [](QWidget* owner, const ScreenArgs& args) -> QDialog* {
                                return TfrmControleMesaJuntarTransferir::Cria(
                                    owner, args.value(QStringLiteral("id_venda")).toInt(),
                                    args.value(QStringLiteral("nro_mesa")).toInt(),
                                    args.value(QStringLiteral("modo_tela"), 1).toInt(),
                                    args.value(QStringLiteral("id_usuario")).toInt());
                            });
    registry.registerScreen(QStringLiteral("TfrmControleMesaJuntar"),
                            [](QWidget* owner, const ScreenArgs& args) -> QDialog* {
                                return TfrmControleMesaJuntar::Cria(
                                    owner, args.value(QStringLiteral("id_venda")).toInt(),
                                    args.value(QStringLiteral("tipo_venda")).toString(),
                                    args.value(QStringLiteral("descricao")).toString(),
                                    args.value(QStringLiteral("valor")).toDouble());
                            });
    // A sale's title, from the touch ordering (the table screen opens the dialog itself).
    registry.registerScreen(QStringLiteral("TfrmControleMesaRenomear"),
                            [](QWidget* owner, const ScreenArgs& args) -> QDialog* {
                                return new TfrmControleMesaRenomear(owner, args.value(QStringLiteral("id_venda")).toInt());
                            });
    registry.registerScreen(QStringLiteral("TfrmTransferenciaitem"),
                            [](QWidget* owner, const ScreenArgs& args) -> QDialog* {
                                return new TfrmTransferenciaitem(owner, args.value(QStringLiteral("id_venda")).toInt());
                            });
    // The ribbon's "Touch".
    registry.registerScreen(QStringLiteral("TfrmVendaTouch"), [](QWidget* owner, const ScreenArgs&) -> QDialog* {
        return TfrmVendaTouch::Create(owner);
    });
    // The touch ordering and the tab joining read the batch back through ItensInseridos.
    registry.registerScreen(QStringLiteral("TfrmVendaTouchInsercao"),
                            [](QWidget* owner, const ScreenArgs& args) -> QDialog* {
                                return TfrmVendaTouchInsercao::Create(owner, args.value(QStringLiteral("id_venda")).toInt(),
                                                                      args.value(QStringLiteral("id_garcom")).toInt());
                            });
    // The insertion screen's fractional item; the caller reads it through FracionadoTouch.
    registry.registerScreen(QStringLiteral("TfrmVendaItemFracionadoTouch"),
                            [](QWidget* owner, const ScreenArgs& args) -> QDialog* {
                                return new TfrmVendaItemFracionadoTouch(
                                    owner, args.value(QStringLiteral("b_item_maior_valor")).toBool(),
                                    args.value(QStringLiteral("b_70pc_categoria_diferente")).toBool());
                            });
    // The ribbon's "Balcão" with CKBALCAOMODOTOUCH, and the table screen's counter action.
    registry.registerScreen(kTelaVendaBalcaoTouch, [](QWidget* owner, const ScreenArgs&) -> QDialog* {
        return TfrmVendaBalcaoTouch::Create(owner);
    });
    // The ribbon's "Delivery", the counter sale and the table screen open the board by name.
    registry.registerScreen(QStringLiteral("TfrmControleDelivery"), [](QWidget* owner, const ScreenArgs&) -> QDialog* {
        return TfrmControleDelivery::Create(owner);
    });
    // The board opens the order entry for a new order, "Alterar" and "Visualizar".
    registry.registerScreen(QStringLiteral("TfrmControleDeliveryDetalheVenda"),
                            [](QWidget* owner, const ScreenArgs& args) -> QDialog* {
                                return TfrmControleDeliveryDetalheVenda::Create(
                                    owner, args.value(QStringLiteral("id_venda")).toInt(),
                                    args.value(QStringLiteral("id_cliente")).toInt(),
                                    args.value(QStringLiteral("somente_visualizar")).toBool(),
                                    args.value(QStringLiteral("editar")).toBool());
                            });
    registry.registerScreen(QStringLiteral("TfrmMonitorpreparo"), [](QWidget* owner, const ScreenArgs& args) -> QDialog* {
        return new TfrmMonitorpreparo(owner, args.value(QStringLiteral("tipo_exibicao"), 1).toInt());
    });
}

}  // namespace qvx::restaurante
