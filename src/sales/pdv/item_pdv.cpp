#include "sales/pdv/item_pdv.h"

#include "sales/venda.h"
#include "shell/db/connection.h"
#include "shell/rec_proj.h"
#include "shell/situacoes.h"

namespace qvx::pdv {
namespace {

// Each wholesale product of the sale whose live quantity, rounded to whole units, stands
// to its wholesale quantity as `%1` says gives its live items the price `%2`: each line is
// its document's value at that price less the discount it keeps.
const QString kSqlPrecoAtacado = QStringLiteral(
    "update vendaitem i set ite_003 = q.preco, "
    "  ite_005 = fn_valor_produto(i.ite_002, q.preco) - coalesce(i.desconto, 0) "
    "  from (select v.mat_001, %2 as preco "
    "          from vendaitem v join materiais m on m.mat_001 = v.mat_001 and m.emp_001 = v.emp_001 "
    "         where v.emp_001 = :emp and v.ven_001 = :venda and v.sit_001 = :vivo and m.b_venda_atacado "
    "         group by v.mat_001, m.quantidade_atacado, m.valor_atacado, m.mat_008 "
    "        having round(sum(v.ite_002)) %1 m.quantidade_atacado) q "
    " where i.emp_001 = :emp and i.ven_001 = :venda and i.sit_001 = :vivo and i.mat_001 = q.mat_001");

double precoAtacado(int id_venda, const QString& comparacao, const QString& preco)
{
    double total = 0;
    GravaNaVendaOuRecusa(id_venda, [&] {
        db::mainConnection().execPrepared(kSqlPrecoAtacado.arg(comparacao, preco),
                                          {{QStringLiteral("emp"), RecProj.iEmp},
                                           {QStringLiteral("venda"), id_venda},
                                           {QStringLiteral("vivo"), situacao::kAtivo}});
        total = AtualizaTotalVenda(id_venda);
    });
    return total;
}

}  // namespace

QString SqlItensGradePdv()
{
    return QStringLiteral(
        "select row_number() over (order by i.ite_001) as ordem_item, "
        "       (select m.mat_003 from materiais m where m.mat_001 = i.mat_001 and m.emp_001 = i.emp_001) as "
        "descricao, "
        "       i.ite_002 as quantidade, i.ite_003 as valor_unit, i.ite_005 as valor_total, i.ite_001, i.mat_001 "
        "  from vendaitem i "
        " where i.emp_001 = :emp and i.ven_001 = :venda and i.sit_001 not in (0, 1, 2, 3) "
        " order by i.ite_001");
}

double InsereItemPdv(const ItemPdv& i)
{
    // One statement: the writers' hold (fn_recusa_escrita_venda: a sale whose closing is under
    // way or recorded takes no item), the item and the sale's total. The sale's function reads
    // the items as they were before this statement: the new item's total is added to them.
    const db::Result r = db::mainConnection().execPrepared(
        QStringLiteral(
            "with recusa as materialized (select fn_recusa_escrita_venda(:venda::int, :emp::int) as codigo), "
            "novo as ("
            "  insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, desconto, "
            "    sit_001, ite_008, ite_011, ite_012, tamanho, b_venda_tamanho) "
            "  select :emp::int, :venda::int, :item::int, :produto::int, :quantidade::numeric, :unitario::numeric, "
            "    :total::numeric, :desconto::numeric, :vivo::int, 'N', 'N', 'N', :tamanho::text, :por_tamanho::boolean "
            "    from recusa where codigo = 0 "
            "  returning ite_005), "
            "total as (update venda v set ven_009 = greatest(coalesce(fn_total_itens_venda(v.ven_001, v.emp_001), 0) "
            "                                      + fn_arredonda_centavos(n.ite_005), 0) + v.ven_008 - v.ven_007 "
            "  from novo n where v.ven_001 = :venda::int and v.emp_001 = :emp::int returning v.ven_009) "
            "select r.codigo, (select ven_009 from total) from recusa r"),
        {{QStringLiteral("emp"), RecProj.iEmp},
         {QStringLiteral("venda"), i.id_venda},
         {QStringLiteral("item"), i.ite_001},
         {QStringLiteral("produto"), i.id_material},
         {QStringLiteral("quantidade"), i.quantidade},
         {QStringLiteral("unitario"), i.valor_unit},
         {QStringLiteral("total"), i.valor_total},
         {QStringLiteral("desconto"), i.desconto},
         {QStringLiteral("vivo"), situacao::kAtivo},
         {QStringLiteral("tamanho"), i.tamanho.isEmpty() ? QVariant() : QVariant(i.tamanho)},
         {QStringLiteral("por_tamanho"), i.b_venda_tamanho}});
    if (const std::optional<QString> recusa = TextoRecusaEscritaVenda(r.value(0, 0).toInt(), i.id_venda))
        throw EscritaVendaRecusada(*recusa);
    return r.value(0, 1).toDouble();
}

double RepreficaAtacado(int id_venda)
{
    return precoAtacado(id_venda, QStringLiteral(">="), QStringLiteral("m.valor_atacado"));
}

double RestauraPrecoLista(int id_venda)
{
    return precoAtacado(id_venda, QStringLiteral("<"), QStringLiteral("coalesce(m.mat_008, 0)"));
}

}  // namespace qvx::pdv
