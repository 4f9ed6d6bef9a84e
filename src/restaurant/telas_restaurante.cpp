#include "restaurant/telas_restaurante.h"

#include "restaurant/frm_controle_delivery.h"
#include "restaurant/frm_controle_delivery_detalhe_venda.h"
#include "restaurant/frm_controle_mesa.h"
#include "restaurant/frm_juncaoefechamentocomanda.h"
#include "restaurant/frm_monitor_preparo.h"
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
