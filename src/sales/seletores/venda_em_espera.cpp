/*
 * Takes a held sale off hold with a single conditional update, so checking and changing the state
 * cannot be split by another terminal.
 */
#include "sales/seletores/venda_em_espera.h"

#include "shell/situacoes.h"

namespace qvx {

bool RetomaVendaEmEspera(int ven_001, int emp_001, db::Connection& conexao)
{
    const db::Result r = conexao.exec(
        QStringLiteral("update venda set sit_001=:aberta where ven_001=:ven_001 and emp_001=:emp_001 "
                       "and sit_001=:em_espera"),
        {{QStringLiteral("aberta"), situacao::kEmDigitacao},
         {QStringLiteral("ven_001"), ven_001},
         {QStringLiteral("emp_001"), emp_001},
         {QStringLiteral("em_espera"), situacao::kPreFechada}});
    // No row changed means the sale was no longer on hold, or no such sale exists.
    return r.rowsAffected() == 1;
}

}  // namespace qvx
