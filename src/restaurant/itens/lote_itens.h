#pragma once
// The batch writer of the ordering screens: the items a waiter confirmed in the insertion
// dialog, written into an open table or tab in one transaction that holds the sale's lock.
// The tab joining screen and the touch ordering screen write their items through here.

#include <QList>
#include <QString>
#include <optional>

#include "sales/venda.h"

namespace qvx::restaurante {

// One item of the insertion dialog's list (cdsItensInseridos), in the order confirmed.
struct ItemInserido {
    int nro_item = 0;  // the dialog's number of the item, which its add-ons name
    int id_material = 0;
    double quantidade = 0;
    double valor_unitario = 0;
    double desconto = 0;       // money
    double acrescimo = 0;      // the sum of its add-ons' prices
    double valor_total = 0;    // quantidade x valor_unitario + acrescimo - desconto
    QString observacao;
    int cod_impressora = 0;    // printer sector
    QString tamanho;
    bool b_venda_tamanho = false;
    int item_fracionado = 0;   // the dialog's fraction group; 0 for a whole item
    bool b_70pc_valor_unit = false;
};

// One add-on of an inserted item (cdsOpcionaisInseridos).
struct OpcionalInserido {
    int nro_item = 0;
    int id_opcional = 0;
};

// What the insertion dialog hands back; the dialog registered as "TfrmVendaTouchInsercao"
// implements it, so a screen that opened it by name reads the lists from the closed window.
class ItensInseridos {
public:
    virtual ~ItensInseridos() = default;
    virtual QList<ItemInserido> cdsItensInseridos() const = 0;
    virtual QList<OpcionalInserido> cdsOpcionaisInseridos() const = 0;
};

struct LoteItens {
    int id_venda = 0;
    int id_garcom = 0;
    QList<ItemInserido> itens;
    QList<OpcionalInserido> opcionais;
    // Equal whole items grow the sale's line instead of making a new one.
    bool agrupar_itens_iguais = false;
    // New and grown lines are queued for the production printers (EnfileiraItensProducao);
    // a screen with a send action of its own leaves them as they are and queues them when
    // it sends.
    bool enfileirar = true;
    // The table or tab the batch was taken for: a sale that is no longer its open sale
    // (closed, moved, or gone and its number given to another table) takes nothing.
    std::optional<DestinoVenda> destino;
};

// Writes the batch: the sale is checked open (8 or 21) under its lock, the batch takes one
// order number and a new fraction group per group of the dialog, every new item the
// sale's next item number and its add-ons; with grouping, a whole item without
// observation, add-ons or discount grows a live whole line of the same product, size and
// price that has neither (quantity and quantity to print added, the total that of the new
// quantity at the line's price, as its document states it). The sale's total
// is refreshed in the same transaction. False, with its message shown and nothing
// written, when the sale is not open, is no longer the open sale of the batch's table or tab
// (kVendaDestinoAlterada), or another terminal holds it.
bool GravaLoteItens(const LoteItens& lote);

}  // namespace qvx::restaurante
