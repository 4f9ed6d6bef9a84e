#pragma once
// A closed sale's stock leaves in a few statements, whatever the number of items: one row
// per live item in movimentoestoque and one per recipe line in movimento_estoque_composicao,
// as InserirMovimentoProduto writes them for an exit, and each sector balance changed once
// by the sum of its rows. A sale of three items used to cost about twenty round trips here.

#include "shell/db/connection.h"

namespace qvx::postings {

// Inside the caller's transaction (the closing's, which also holds the sale row): locks the
// sale's products, their ingredients and their balances in the order of TravaEstoqueEmOrdem,
// then writes the movements of user `id_usuario` for the live items of `id_venda` (login
// company) and their recipe lines. Database errors raise (DbError) and undo nothing of the
// caller's: the caller's transaction is broken off.
void InserirSaidaEstoqueVenda(db::Connection& c, int id_venda, int id_usuario);

}  // namespace qvx::postings
