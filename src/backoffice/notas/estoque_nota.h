#pragma once
// The stock an invoice posts, one movement per item, all items in a few statements
// (InserirMovimentosEstoque, the rows InserirMovimentoProduto writes one by one): the
// outgoing invoice's exits and returns, and the incoming invoice's entries with the supplier,
// the cost and the sale price its launch passes. One routine for both, inside the caller's
// transaction on the caller's connection.

#include <QString>
#include <vector>

#include "shell/db/connection.h"

namespace qvx::backoffice {

struct ItemEstoqueNota {
    int id_item = 0;                          // the product (tipo_item 'M') or raw material ('C')
    double quantidade = 0;
    QString tipo_item = QStringLiteral("M");
    int id_setor = 0;                         // the sector posted to
    int id_fornecedor = 0;                    // 0: none
    double valor_custo = 0;                   // above 0 becomes the item's cost
    double valor_venda = 0;                   // above 0 becomes the product's price, when asked
};

// One movement of kind `movimento` ("E" in, "S" out) per item, in the given order, noted
// `observacao`, by `id_usuario` (0: the logged user), at the server's time.
void LancarEstoque(db::Connection& conexao, const std::vector<ItemEstoqueNota>& itens, const QString& movimento,
                   int id_usuario, const QString& observacao, bool atualiza_preco_venda);

}  // namespace qvx::backoffice
