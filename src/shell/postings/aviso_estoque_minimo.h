#pragma once
// The warning the item-entry screens show, before an item is posted, when its product
// reaches its minimum stock. The entry goes on in any case.

#include <QString>

namespace qvx {

// The terminal setting that turns the warning on for a sale kind: "M" table, "D"
// delivery, "C" tab, "B" counter, any other the point of sale.
QString ChaveAvisoEstoqueMinimo(const QString& tipo_venda);

// With the sale kind's terminal setting on (default off): when the product's minimum
// (mat_014) is above 0 and its balance in its own sector less qtd_mov is at or below it,
// shows the error box "O produto ... atingiu seu estoque mínimo!" with the balance before
// the movement.
void AvisaEsoqueMinimo(int id_material, const QString& tipo_venda, double qtd_mov);

}  // namespace qvx
