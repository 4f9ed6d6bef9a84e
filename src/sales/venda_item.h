#pragma once
// Items of a sale (vendaitem). An item is never deleted: cancelling it keeps its row and
// its number, so the next item still takes the highest number plus one.

#include <QMap>
#include <QString>
#include <optional>
#include <utility>

#include "shell/db/connection.h"

namespace qvx {

struct NovoItemVenda {
    int id_venda = 0;
    int mat_001 = 0;
    double quantidade = 0.0;      // ite_002, three decimals
    double valor_unitario = 0.0;  // ite_003, the price actually charged
    double desconto = 0.0;        // money
    double acrescimo = 0.0;       // money
    double valor_total = 0.0;     // ite_005
    QString observacao;           // ite_006
    int setor_impressao = 0;      // ite_013, production printer sector 0 to 5
    QString tamanho;              // "P", "M", "G", "GG", "E"; empty when not sold by size
    int item_fracionado = 0;      // fraction group; 0 for a whole item (NULL)
    int ite_001 = 0;              // the item number; 0: the sale's highest plus one
    std::optional<bool> b_venda_tamanho;  // sold by size; unset: whether tamanho is given
    double quantidade_impressao = 0.0;    // what the production printers still have to print
    int id_garcom = 0;            // gar_001; 0: none (NULL)
    int numero_pedido = 0;        // the launch's order number; 0: none (NULL)
    bool b_70pc_valor_unit = false;
};

// Inserts a live item (4), not yet printed, queued or paid, with its number or the sale's
// highest item number plus one (cancelled items included). Returns ite_001.
int InsereItemVenda(const NovoItemVenda& item, db::Connection& conexao = db::mainConnection());

// The numbers a batch of new items takes in a sale: one order number for the whole batch
// and a new fraction group per group of the batch, each the sale's highest plus one. Read
// it inside the transaction that holds the sale's lock (GravaComVendaTravada), so two
// terminals never take the same numbers; every writer of new items numbers them here.
class NumeracaoLoteVenda {
public:
    static NumeracaoLoteVenda daVenda(int id_venda, db::Connection& conexao = db::mainConnection());

    int numero_pedido() const { return numero_pedido_; }
    // The sale's group for a group of the batch: 0 (a whole item) stays 0; each distinct
    // (origin, group) met takes the next number above the sale's highest.
    int grupo(int grupo_origem, int origem = 0);

private:
    int numero_pedido_ = 1;
    int maior_grupo_ = 0;
    QMap<std::pair<int, int>, int> grupos_;
};

// Cancels a live item (2) recording who did it; false when there was no live item. A sale
// whose closing is under way or recorded (its document unsettled) refuses: EscritaVendaRecusada.
bool CancelaItemVenda(int id_venda, int ite_001, int id_usuario);

}  // namespace qvx
