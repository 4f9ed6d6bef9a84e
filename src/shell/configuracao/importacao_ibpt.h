#pragma once
// The import of the IBPT tax-burden table into `ibpt`: each item updates the rows of its NCM,
// or is inserted when the NCM has none. Rows are written one statement at a time, so what
// was written before a failure stays; one terminal imports at a time (an advisory lock of
// the server, refused at once when another holds it).

#include <functional>

#include "platform/tabela_ibpt.h"

namespace qvx::configuracao {

struct ContagemIBPT {
    int inseridos = 0;
    int atualizados = 0;  // rows, not items: an NCM may hold several rows
};

// `progresso` gets the number of items done after each. Throws ErroTabelaIBPT for a bad line
// or a running import, db::DbError for the server.
ContagemIBPT ImportaTabelaIBPT(const TabelaIBPT& tabela, const std::function<void(int)>& progresso = {});

}  // namespace qvx::configuracao
