#pragma once
// Many stock movements of one kind in a few statements, whatever their number: an invoice's
// items. It writes the rows InserirMovimentoProduto writes item by item, in the given order,
// changes each balance once by the sum of its rows, sets each product's price and cost and
// each raw material's cost to the last item's that changes them, and recomputes the margins
// and the recipe costs once. An invoice of 500 items used to cost about 3 500 round trips.

#include <QString>
#include <vector>

#include "shell/db/connection.h"

namespace qvx::postings {

struct ItemMovimentoEstoque {
    int id_item = 0;              // materiais.mat_001, or composicao.id_composicao when not a product
    bool produto = true;
    double quantidade = 0;        // as given; the direction is the batch's kind
    int id_setor = 0;             // the balance row uses it as given, 0 included
    int id_fornecedor = 0;        // 0: none
    double valor_custo = 0;       // above 0 becomes the item's cost
    double valor_venda = 0;       // above 0 becomes the product's price, when asked
};

// Movements of kind `tipo_mov` ("E" adds to stock, any other takes from it) noted
// `observacao`, by `id_usuario` (0: the logged user), at the server's time, in the login
// company, with no sale and no recipe lines. The rows are locked first in the order of
// TravaEstoqueEmOrdem (products, with an entry's raw materials those whose recipes use them
// when the company keeps their costs in step; then the raw materials; then the balances).
// The company's stock switches are read once. All or nothing, inside the caller's
// transaction when there is one; database errors raise (DbError).
void InserirMovimentosEstoque(db::Connection& c, const std::vector<ItemMovimentoEstoque>& itens,
                              const QString& tipo_mov, int id_usuario, const QString& observacao,
                              bool atualiza_preco_venda);

}  // namespace qvx::postings
