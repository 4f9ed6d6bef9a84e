/*
 * Sums one product's sold quantity per month in a single query and returns the rows as month and
 * quantity pairs.
 */
#include "registers/produtos/grafico_vendas.h"

#include "shell/db/connection.h"
#include "shell/rec_proj.h"

namespace qvx::cadastros {

QList<VendaMes> VendasPorMes(int id_material)
{
    const db::Result r = db::mainConnection().exec(
        QStringLiteral(
            "select to_char(c.data_abertura, 'MM/YYYY') as mes, sum(vi.ite_002) as quantidade "
            "  from (select distinct id_caixa, id_empresa, id_venda from caixaitem "
            "         where id_empresa = :emp and id_venda is not null) ci "
            "  join caixa c on c.id_caixa = ci.id_caixa and c.id_empresa = ci.id_empresa "
            "  join vendaitem vi on vi.ven_001 = ci.id_venda and vi.emp_001 = ci.id_empresa "
            " where vi.mat_001 = :material "
            "   and vi.sit_001 not in (0, 1, 2, 3) "
            "   and c.data_abertura >= date_trunc('month', now()::timestamp) - interval '1 year' "
            " group by 1 order by 1"),
        {{QStringLiteral("emp"), RecProj.iEmp}, {QStringLiteral("material"), id_material}});
    // With the server at 15/03/2024 the cut is 01/03/2023, so up to thirteen months can come back.
    QList<VendaMes> meses;
    for (int i = 0; i < r.rowCount(); ++i)
        meses.append({r.text(i, 0), r.value(i, 1).toDouble()});
    return meses;
}

}  // namespace qvx::cadastros
