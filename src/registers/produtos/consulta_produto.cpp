/*
 * Builds the product list's search condition and runs the list query. filtroProdutos returns an
 * SQL fragment together with the value for its :padrao placeholder, and ConsultaProdutos puts that
 * fragment behind the company condition and binds both. The fragment uses the aliases m and c, so
 * it fits only a query that declares them as this one does.
 */
#include "registers/produtos/consulta_produto.h"

#include "shell/db/connection.h"
#include "shell/db/like_pattern.h"
#include "shell/rec_proj.h"

namespace qvx::cadastros {

FiltroProdutos filtroProdutos(CampoBuscaProduto campo, const QString& texto, bool parcial)
{
    const QString coluna = campo == CampoBuscaProduto::Descricao ? QStringLiteral("m.mat_003")
                           : campo == CampoBuscaProduto::Codigo  ? QStringLiteral("m.mat_004")
                                                                 : QStringLiteral("c.cat_002");
    const QString padrao = db::likePattern(texto.trimmed(), parcial ? db::LikeMatch::Contains : db::LikeMatch::Prefix);
    return {QStringLiteral(" and upper(%1) like upper(:padrao) ").arg(coluna), {{QStringLiteral("padrao"), padrao}}};
}

db::Result ConsultaProdutos(const FiltroProdutos& filtro)
{
    // A copy, since the filter is const and the company joins its parameters; a filter must
    // therefore leave the name emp free.
    db::Params params = filtro.params;
    params.set(QStringLiteral("emp"), RecProj.iEmp);
    // Left joins keep products without a category or unit; without a unit, unidade is null, as ||
    // with a null gives null.
    return db::mainConnection().exec(
        QStringLiteral("select m.mat_004, m.mat_003, c.cat_002, u.uni_003 || ' - ' || u.uni_002 as unidade, m.mat_008, "
                       "       m.ncm, cast(fn_situacoes(m.sit_001) as varchar(100)) as situacao, "
                       "       m.mat_001, m.emp_001, m.sit_001 as id_situacao "
                       "  from materiais m "
                       "  left join categoria c on c.cat_001 = m.cat_001 and c.emp_001 = m.emp_001 "
                       "  left join unidades u on u.uni_001 = m.uni_001 and u.emp_001 = m.emp_001 "
                       " where m.emp_001 = :emp\n") +
            filtro.sql + QStringLiteral("\n order by m.mat_003"),
        params);
}

}  // namespace qvx::cadastros
