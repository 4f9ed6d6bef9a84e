/*
 * Shows the refusal's message; focusing campo is left to the caller.
 */
#include "registers/comum/recusa.h"

namespace qvx::cadastros {

void mostraRecusa(const Recusa& recusa) { prompt().show(recusa.mensagem, recusa.titulo, recusa.icone); }

}  // namespace qvx::cadastros
