#pragma once
// The order in which a posting of many items takes its row locks. Two terminals posting
// sales that share products each lock the rows they will change before changing any, in one
// order for everybody: the products by id, then their recipes' ingredients by id, then the
// stock balance rows by item and sector. Whoever comes second waits for the first instead
// of holding a row the first needs next (a deadlock).

#include <QList>

#include "shell/db/connection.h"

namespace qvx::postings {

// Locks (FOR NO KEY UPDATE, inside the caller's transaction) the rows of `produtos` of the
// login company, of their ingredients and of their stock balances, in the order above. Ids
// may repeat and come in any order. No key update is what changing a balance, price or cost
// takes anyway, and it lets another terminal go on writing sale items that name these
// products (whose foreign keys only share the key) while the posting holds them.
void TravaEstoqueEmOrdem(db::Connection& c, const QList<int>& produtos);

}  // namespace qvx::postings
