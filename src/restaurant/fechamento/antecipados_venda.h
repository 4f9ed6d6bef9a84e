#pragma once
// What a refusal says of a table's or tab's advances: the act they stand in the way of, and
// what lets it happen.

#include <QString>

namespace qvx::restaurante {

// "Esta venda não possui itens!", and, for a sale that holds an advance, what lets it be
// cancelled or closed: the advance given back on "Pagamento parcial [F10]", or items taken.
QString TextoVendaSemItens(int id_venda);

// The refusal of a cancellation of a sale that received an advance: its amount, and that it
// is to be given back first.
QString TextoVendaComAntecipado(int id_venda);

}  // namespace qvx::restaurante
