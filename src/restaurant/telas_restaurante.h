#pragma once
// The restaurant's screens in the screen registry.

namespace qvx {
class ScreenRegistry;
}

namespace qvx::restaurante {

// "TfrmJuncaoefechamentocomanda": the ribbon's "Fechamento contas" and the point of sale;
// "TfrmControleMesaFechamento" (id_venda, touch): the closing of a table, tab or counter sale;
// "TfrmMonitorpreparo" (tipo_exibicao 1 or 2): "Monitor de preparo" and "Monitor de entrega";
// "TfrmVendaTouch": the ribbon's "Touch"; "TfrmVendaTouchInsercao" (id_venda, id_garcom): the
// touch insertion screen of the touch ordering and the tab joining;
// "TfrmVendaItemFracionadoTouch" (b_item_maior_valor, b_70pc_categoria_diferente): its
// fractional item; kTelaVendaBalcaoTouch: the touch counter sale; "TfrmControleMesaRenomear"
// (id_venda): a sale's title.
void registrarTelas(ScreenRegistry& registry);

}  // namespace qvx::restaurante
