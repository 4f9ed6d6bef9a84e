#pragma once
// The number of an outgoing NF-e, given once: taken inside the transaction that inserts the
// invoice's header, with the company row locked, as the greater of empresas.numero_nfe and
// the series' highest number already held by an invoice or by the authority under another
// key (nfe_numero_na_sefaz), plus one; the counter is raised to it in the same transaction. A number shown before the first save is only a proposal.

#include <functional>

namespace qvx::db {
class Connection;
}

namespace qvx::backoffice {

// Inside the caller's transaction (std::logic_error otherwise: without it the lock would
// end with the statement). Returns the number, already written to empresas.numero_nfe.
int ReservaNumeroNFe(db::Connection& conexao, int id_empresa, int serie);

struct NotaSaidaNumerada {
    int id_nota_saida = 0;
    int numero = 0;
};
// In one transaction: reserves the number and lets `insere` write the header with it,
// returning the new id_nota_saida. Whatever `insere` throws leaves the counter as it was.
NotaSaidaNumerada InsereNotaSaidaNumerada(db::Connection& conexao, int id_empresa, int serie,
                                          const std::function<int(int numero)>& insere);

}  // namespace qvx::backoffice
