#pragma once
// The one door for every change of stock: sale closings and cancellations, returns,
// manual movements and adjustments, transfers between sectors and invoices.

#include <QDateTime>
#include <QString>

#include "shell/db/connection.h"

namespace qvx {

struct MovimentoProduto {
    int id_produto = 0;              // materiais.mat_001, or composicao.id_composicao for kind "C"
    double quantidade = 0.0;         // as given; the direction is in tipo_mov
    QString tipo_mov;                // "E" entry (adds to stock); any other code takes from stock
    QString observacao;
    int id_usuario = 0;              // 0: the logged user
    int id_venda = 0;                // 0 or less: none (stored as NULL), and so for the ids below
    int id_vendaitem = 0;
    QString tipo_item_mov = QStringLiteral("M");  // "M" a product, anything else an ingredient
    bool movimenta_composicao = false;            // also post the product's recipe lines
    int id_fornecedor = 0;
    double valor_custo = 0.0;        // unit cost, stored as given; above 0 it becomes the item's cost
    double valor_venda = 0.0;        // unit sale value, stored as given
    QDateTime data_movimento;        // invalid: now, by the database server's clock
    bool atualiza_preco_venda = false;
    int id_setor_movimento = 0;      // the balance row uses it as given, 0 included
    int id_setor_destino = 0;        // destination of a transfer, on its exit leg
};

// Writes the movement row and the sector balance, keeps sale price, cost, ingredient cost
// and margins in step, and with movimenta_composicao posts one ingredient movement per
// recipe line (one level deep, in each ingredient's own sector). All or nothing; runs
// inside the caller's transaction when there is one, on the given connection (another
// terminal's in the tests of two terminals). Database errors raise (DbError).
void InserirMovimentoProduto(const MovimentoProduto& movimento, db::Connection& c = db::mainConnection());

}  // namespace qvx
