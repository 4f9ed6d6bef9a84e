#pragma once
// Counter sales on hold (state 21) taken up again at a terminal.

#include "shell/db/connection.h"

namespace qvx {

// Puts the held sale back in state 0 for the screen that resumes it, keeping
// terminal_abertura as it was. Only a sale still on hold is taken, so when two terminals
// resume the same sale one of them gets it and the other is answered false.
bool RetomaVendaEmEspera(int ven_001, int emp_001, db::Connection& conexao = db::mainConnection());

}  // namespace qvx
