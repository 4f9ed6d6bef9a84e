/*
 * Takes a posting's row locks with four selects whose results are ignored: products, then
 * ingredients, then the balances of each. The locks last until the transaction on `c` ends, so the
 * call belongs before the posting's first write.
 */
#include "shell/postings/ordem_travas.h"

#include <QStringList>
#include <algorithm>

#include "shell/rec_proj.h"

namespace qvx::postings {

void TravaEstoqueEmOrdem(db::Connection& c, const QList<int>& produtos)
{
    if (produtos.isEmpty())
        return;
    QList<int> ids = produtos;
    // Each id is sent once: 7, 3, 7 binds as the array text "{3,7}", one parameter for however
    // many products. The locking order itself comes from each statement's "order by".
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    QStringList texto;
    for (const int id : ids)
        texto << QString::number(id);
    const db::Params p{{QStringLiteral("emp"), RecProj.iEmp},
                       {QStringLiteral("ids"), QStringLiteral("{%1}").arg(texto.join(QLatin1Char(',')))}};
    c.exec(QStringLiteral("select 1 from materiais where emp_001 = :emp and mat_001 = any(:ids::int[]) "
                          "order by mat_001 for no key update"),
           p);
    // An ingredient shared by several recipes comes up once, because the recipe lines are only a
    // subquery.
    c.exec(QStringLiteral("select 1 from composicao c where c.id_empresa = :emp and c.id_composicao in ("
                          "  select mc.id_composicao from materiais_composicao mc "
                          "  where mc.id_empresa = :emp and mc.id_material = any(:ids::int[])) "
                          "order by c.id_composicao for no key update"),
           p);
    c.exec(QStringLiteral("select 1 from setor_estoque_material where id_empresa = :emp and id_material = any(:ids::int[]) "
                          "order by id_material, id_setor for no key update"),
           p);
    // Only balance rows that already exist can be locked here.
    c.exec(QStringLiteral("select 1 from setor_estoque_composicao s where s.id_empresa = :emp and s.id_composicao in ("
                          "  select mc.id_composicao from materiais_composicao mc "
                          "  where mc.id_empresa = :emp and mc.id_material = any(:ids::int[])) "
                          "order by s.id_composicao, s.id_setor for no key update"),
           p);
}

}  // namespace qvx::postings
