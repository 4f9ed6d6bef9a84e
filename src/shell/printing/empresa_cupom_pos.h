#pragma once
// The company lines of a receipt, from the company row the main window keeps open.

#include "shell/db/connection.h"
#include "shell/printing/cupom_pos.h"

namespace qvx {

// Empty fields when the company has no row.
CupomPOSEmpresa CarregaEmpresaCupomPOS(db::Connection& conexao, int idEmpresa);

}  // namespace qvx
