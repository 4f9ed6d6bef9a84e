#pragma once
// The one way an item reaches the production printers: its row is flagged queued
// (ite_011 'S', ite_008 'N') and the print station's next pass prints it. Every screen
// that sends items to the kitchen, the bar or the counter queues them through here, never
// with a statement of its own, so the queue's rows keep one shape.
//
// A writer sets the item's printer sector (ite_013, 1 to 5) and the quantity still to print
// (quantidade_impressao) when it writes the item; queueing only raises the flags. Only live
// items (4) of sales whose ven_023 is 'N' and whose kind is 'M', 'D', 'B' or 'C' are
// printed; the others may be flagged but are never selected.

#include <QList>

#include "shell/db/connection.h"

namespace qvx {

// Queues the given items (ite_001) of the sale in the login company. Returns how many
// rows were flagged. Runs on `conexao`, so a writer queues inside its own transaction.
int EnfileiraItensProducao(int id_venda, const QList<int>& itens, db::Connection& conexao = db::mainConnection());

// Queues every item of the sale not printed yet (ite_008 'N'): the table screen's sending
// of all pending items, the delivery closing, the counter sale. Returns the rows flagged.
int EnfileiraVendaProducao(int id_venda, db::Connection& conexao = db::mainConnection());

}  // namespace qvx
