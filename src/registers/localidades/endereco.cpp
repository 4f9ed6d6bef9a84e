/*
 * Looks up addresses for the supplier form, either by postal code or by city number. Each function
 * runs one query and returns nothing when no row matches.
 */
#include "registers/localidades/endereco.h"

#include "shell/db/connection.h"
#include "shell/ufuncoes.h"

namespace qvx::cadastros {

std::optional<EnderecoCep> enderecoDoCep(const QString& cep)
{
    // Both sides are compared as digits, so "01310-100" finds a code stored as "01310100". Among
    // equal codes the lowest cep_001 wins, and a code without a city gives number 0.
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select coalesce(c.cid_001, 0), c.cep_004, c.cep_003, d.cid_002, e.est_003 from ceps c "
                       "left join cidades d on d.cid_001 = c.cid_001 left join estados e on e.est_001 = d.est_001 "
                       "where regexp_replace(c.cep_002, '[^0-9]', '', 'g') = :cep order by c.cep_001 limit 1"),
        {{QStringLiteral("cep"), ApenasNumero(cep)}});
    if (r.rowCount() == 0)
        return std::nullopt;
    return EnderecoCep{r.value(0, 0).toInt(), r.text(0, 1), r.text(0, 2), r.text(0, 3), r.text(0, 4)};
}

// The inner join means a city without a state counts as not found.
std::optional<CidadeUf> cidadeComUf(int idCidade)
{
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select c.cid_002, e.est_003 from cidades c join estados e on e.est_001 = c.est_001 "
                       "where c.cid_001 = :cidade"),
        {{QStringLiteral("cidade"), idCidade}});
    if (r.rowCount() == 0)
        return std::nullopt;
    return CidadeUf{r.text(0, 0), r.text(0, 1)};
}

}  // namespace qvx::cadastros
