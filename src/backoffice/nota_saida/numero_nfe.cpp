/*
 * Draws the next number for a company and series and stores it in the company's row, so that the
 * number and the header that carries it are kept or dropped together. InsereNotaSaidaNumerada
 * opens the transaction, ReservaNumeroNFe refuses to work without one, the caller's callback
 * writes the header, and the commit comes last.
 */
#include "backoffice/nota_saida/numero_nfe.h"

#include <algorithm>
#include <stdexcept>

#include "fiscal/issuing/registro_emissao_nfce.h"
#include "shell/db/connection.h"

namespace qvx::backoffice {

int ReservaNumeroNFe(db::Connection& conexao, int id_empresa, int serie)
{
    if (conexao.transactionDepth() == 0)
        throw std::logic_error("ReservaNumeroNFe: chamada fora de uma transação");
    // past the numbers the authority holds under other keys too: one is never given again,
    // even after the invoice that left it was deleted or the counter went back
    const int numero = std::max(issuing::ProximoNumeroNFCe(conexao, id_empresa, serie, QStringLiteral("numero_nfe"),
                                                           QStringLiteral("nota_saida")),
                                conexao
                                        .exec(QStringLiteral("select coalesce(max(numero), 0) + 1 from nfe_numero_na_sefaz"
                                                             " where id_empresa = :empresa and serie = :serie"),
                                              {{QStringLiteral("empresa"), id_empresa}, {QStringLiteral("serie"), serie}})
                                        .value(0, 0)
                                        .toInt());
    // If the first side of the max proposes 120 and the authority's table holds 134, its 134 + 1
    // wins and 135 goes both to the counter and to the caller. With no rows there, coalesce makes
    // that side 1, which cannot beat a larger proposal.
    conexao.exec(QStringLiteral("update empresas set numero_nfe = :numero where emp_001 = :empresa"),
                 {{QStringLiteral("numero"), numero}, {QStringLiteral("empresa"), id_empresa}});
    return numero;
}

NotaSaidaNumerada InsereNotaSaidaNumerada(db::Connection& conexao, int id_empresa, int serie,
                                          const std::function<int(int numero)>& insere)
{
    db::Transaction t(conexao);
    NotaSaidaNumerada n;
    n.numero = ReservaNumeroNFe(conexao, id_empresa, serie);
    n.id_nota_saida = insere(n.numero);
    t.commit();
    return n;
}

}  // namespace qvx::backoffice
