#pragma once
// Databases written before passwords were hashed hold them as typed. The start-up turns
// every such row into a salted hash once, before anyone logs in; a clear password is never
// compared as it stands.

#include "shell/db/connection.h"
#include "shell/users/senha_hash.h"

namespace qvx {

// Hashes every non-empty usu_004 that is not a hash yet; returns how many rows changed.
// Each row is replaced only if it still holds the text that was read, so two terminals
// starting together convert a row once. An empty password stays empty (it cannot log in).
int converteSenhasLegadas(db::Connection& connection = db::mainConnection(), int iteracoes = kIteracoesSenha);

}  // namespace qvx
