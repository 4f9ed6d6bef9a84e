#pragma once

#include <QString>

namespace qvx::tela_venda {

// The `detalhes` column `GradeItens` draws under an item, as one select expression over a
// `vendaitem` aliased `i`: "Observações: " and the observation, then "Opcional: " with each
// add-on's description and value in Brazilian numbers ("1.234,50"), one line each. The
// thousands and decimal marks are swapped after formatting, so the server's locale plays no
// part.
inline QString ColunaDetalhesItem()
{
    return QStringLiteral(
        "concat_ws(E'\\n', 'Observações: ' || nullif(i.ite_006, ''), "
        "  (select string_agg('Opcional: ' || o.descricao || ' ' || "
        "     translate(to_char(coalesce(o.valor, 0), 'FM999,999,990.00'), ',.', '.,'), E'\\n' "
        "     order by vo.id_opcional) "
        "     from vendaitemopcional vo join opcional o on o.id_opcional = vo.id_opcional "
        "    where vo.id_empresa = i.emp_001 and vo.id_venda = i.ven_001 and vo.id_vendaitem = i.ite_001)) "
        "  as detalhes");
}

}  // namespace qvx::tela_venda
