/*
 * Holds the restaurant dialogs' entry points in one shared object and calls them for the sale
 * screens, which need no link to the restaurant code.
 */
#include "sales/servicos_restaurante.h"

namespace qvx {

ServicosRestaurante& servicosRestaurante()
{
    // Built on the first call and shared by all later ones.
    static ServicosRestaurante servicos;
    return servicos;
}

ResultadoItensAcoes AbreItensAcoes(QWidget* sender, const PedidoItensAcoes& pedido)
{
    const auto& abre = servicosRestaurante().itensAcoes;
    return abre ? abre(sender, pedido) : ResultadoItensAcoes{};
}

std::optional<QList<ParteItemFracionado>> AbreItemFracionado(QWidget* sender, bool habilita_valor_unitario,
                                                             bool b_item_maior_valor,
                                                             bool b_70pc_categoria_diferente)
{
    const auto& abre = servicosRestaurante().itemFracionado;
    // Calling an empty std::function would throw, so an unset entry answers as a cancel.
    if (!abre)
        return std::nullopt;
    return abre(sender, habilita_valor_unitario, b_item_maior_valor, b_70pc_categoria_diferente);
}

}  // namespace qvx
