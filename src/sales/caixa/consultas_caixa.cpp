/*
 * Builds the SQL of the cash session's listings and runs it for one session and company.
 * AbreConsultaCaixa asks sql() for the text, which is put together from shared fragments, and
 * binds the two ids. Many listings start from the vendas_caixa block, whose "exists" keeps a sale
 * with several cash entries to one row, so that its amounts are not multiplied; the others start
 * from the cash entries, the returns or the sales themselves. The fragments depend on fixed
 * aliases, v for the sale and m for the table, which a query using them must keep.
 */
#include "sales/caixa/consultas_caixa.h"

#include "shell/db/connection.h"

namespace qvx::caixa {
namespace {

// The session's closed sales, for the queries that start from them.
const QString kVendasDoCaixa = QStringLiteral(R"(
with vendas_caixa as (
  select v.*
    from venda v
   where v.emp_001 = :emp and v.sit_001 = 1
     and exists (select 1 from caixaitem ci
                  where ci.id_empresa = v.emp_001 and ci.id_caixa = :caixa and ci.id_venda = v.ven_001))
)");

// The kind of a sale as the listings name it.
const QString kTipoVenda = QStringLiteral(
    "case v.ven_024 when 'M' then 'Mesa' when 'B' then 'Balcão' when 'C' then 'Comanda' "
    "  when 'D' then 'Delivery' when 'P' then 'PDV' else 'Outro' end");

// Where the sale was made: the table's name, the tab and its number, or the kind.
const QString kLocalVenda = QStringLiteral(
    "case v.ven_024 when 'M' then coalesce(m.mes_002, '') when 'B' then 'Balcão' "
    "  when 'C' then 'Comanda ' || coalesce(v.ven_026::text, '') when 'D' then 'Delivery' "
    "  when 'P' then 'PDV' else 'Outro' end");
// Unlike the mixed-case form, a tab is given without its number: "Comanda 12" there is "COMANDA"
// here. A table's name keeps its stored case.
const QString kLocalVendaMaiusculo = QStringLiteral(
    "case v.ven_024 when 'M' then coalesce(m.mes_002, '') when 'B' then 'BALCÃO' when 'C' then 'COMANDA' "
    "  when 'D' then 'DELIVERY' when 'P' then 'PDV' else 'OUTRO' end");
// Goes with either place expression, since both read m.mes_002. The left join keeps the sales made
// without a table, and the blanks at both ends let it be spliced in right after an alias.
const QString kMesa = QStringLiteral(" left join mesa m on m.mes_001 = v.ven_025 and m.emp_001 = v.emp_001 ");

// The cash entries of one direction, limited to the given classifications. `primeira` alone
// decides the wording: that classification gets textoPrimeira and the rest of the list textoOutra.
// The arguments go into the SQL as literals, so they must stay constants of the code.
QString linhasCaixa(const char* tipo, const char* classificacoes, const char* textoPrimeira, const char* textoOutra,
                    const char* primeira)
{
    return QStringLiteral(
               "select ci.item, ci.valor, coalesce(ci.observacao, '') as observacao, "
               "       case when ci.classificacao = '%4' then '%2' else '%3' end as classif "
               "  from caixaitem ci "
               " where ci.id_caixa = :caixa and ci.id_empresa = :emp "
               "   and ci.tipo_movimento = '%1' and ci.classificacao in (%5) "
               " order by ci.item")
        .arg(QLatin1String(tipo), QString::fromUtf8(textoPrimeira), QString::fromUtf8(textoOutra),
             QLatin1String(primeira), QLatin1String(classificacoes));
}

// Item totals keep the fractions of a shared item; the reports show them summed to the cent.
QString produtosVendidos(bool lucro, const QString& ordem)
{
    // Amounts are summed before rounding: two shares of 3.335 give 6.67, which rounding each share
    // first would miss. The profit takes mat_012 plus mat_006 per unit from the total: 3 units
    // sold for 30.00, with 4.00 and 1.00 there, leave 15.00. The left join keeps products without
    // a category, under an empty name.
    return kVendasDoCaixa + QStringLiteral(
               "select vi.mat_001 as id_material, coalesce(mt.mat_003, '') as descricao_produto, "
               "       coalesce(cat.cat_002, '') as descricao_categoria, "
               "       sum(vi.ite_002) as qtde_item, fn_arredonda_centavos(sum(vi.ite_005)) as valor_total_item%1 "
               "  from vendas_caixa v "
               "  join vendaitem vi on vi.emp_001 = v.emp_001 and vi.ven_001 = v.ven_001 "
               "  join materiais mt on mt.mat_001 = vi.mat_001 and mt.emp_001 = vi.emp_001 "
               "  left join categoria cat on cat.cat_001 = mt.cat_001 and cat.emp_001 = mt.emp_001 "
               " where vi.sit_001 not in (0, 1, 2, 3) "
               " group by vi.mat_001, mt.mat_003, cat.cat_002 "
               " order by %2")
        .arg(lucro ? QStringLiteral(", fn_arredonda_centavos(sum(vi.ite_005)) "
                                    "- sum((coalesce(mt.mat_012, 0) + coalesce(mt.mat_006, 0)) * vi.ite_002) "
                                    "as total_lucro_item")
                   : QString(),
             ordem);
}

// Within a category the largest quantity comes first, and equal quantities go by description.
// These are output names, so the select list must keep them.
const QString kOrdemCategoria = QStringLiteral("descricao_categoria, qtde_item desc, descricao_produto");

// Sales with a surcharge, per kind of sale.
QString acrescimos(const QString& colunas)
{
    // `colunas` must hold aggregates only, because the rows are grouped by kind. They come out in
    // the order of the kind's letter, not of its name.
    return kVendasDoCaixa + QStringLiteral("select v.ven_024, %1 as tipo_venda, %2 from vendas_caixa v "
                                           " where v.ven_008 > 0 group by v.ven_024 order by v.ven_024")
                                .arg(kTipoVenda, colunas);
}

QString detalheVendas(bool taxaEntrega)
{
    // One row per sale, product and unit price, so the same product sold at 10.00 and at 12.00 in
    // one sale takes two rows. valor_venda is the whole sale's and repeats on each of its rows;
    // adding it up over the rows would count it more than once. Ordering by sale number after the
    // value keeps the rows of two sales of equal value from mixing.
    return kVendasDoCaixa + QStringLiteral(
               "select v.ven_001 as id_venda, v.ven_029 as numero_venda, v.ven_004 as data_venda, "
               "       v.ven_009 as valor_venda, coalesce(cl.cli_002, v.nome_cliente, '') as nome_cliente, "
               "       coalesce(cl.cli_012, '') as telefone1, coalesce(cl.cli_013, '') as telefone2, "
               "       coalesce(cl.cep_004, '') as cep_004, coalesce(cl.cli_008, '') as cli_008, "
               "       coalesce(cl.cli_009, '') as cli_009, coalesce(cl.cep_003, '') as cep_003, "
               "       coalesce(cl.cidade_desc, '') as cidade_desc, "
               "       case when v.b_taxa_entrega then 'Não' else 'Sim' end as retirada_balcao, "
               "       coalesce(mt.mat_004, '') as codigo, coalesce(mt.mat_003, '') as descricao_produto, "
               "       vi.ite_003 as valor_unitario, sum(vi.ite_002) as qtde_item, "
               "       fn_arredonda_centavos(sum(vi.ite_005)) as valor_total_item "
               "  from vendas_caixa v "
               "  join vendaitem vi on vi.emp_001 = v.emp_001 and vi.ven_001 = v.ven_001 "
               "  join materiais mt on mt.mat_001 = vi.mat_001 and mt.emp_001 = vi.emp_001 "
               "  left join clientes cl on cl.cli_001 = v.cli_001 and cl.emp_001 = v.emp_001 "
               " where v.ven_024 = 'D' and v.b_taxa_entrega = %1 and vi.sit_001 not in (0, 1, 2, 3) "
               " group by v.ven_001, v.ven_029, v.ven_004, v.ven_009, v.nome_cliente, v.b_taxa_entrega, "
               "          cl.cli_002, cl.cli_012, cl.cli_013, cl.cep_004, cl.cli_008, cl.cli_009, cl.cep_003, "
               "          cl.cidade_desc, vi.mat_001, mt.mat_004, mt.mat_003, vi.ite_003 "
               " order by v.ven_009, v.ven_001, mt.mat_003, vi.ite_003")
        .arg(taxaEntrega ? QStringLiteral("true") : QStringLiteral("false"));
}

QString sql(ConsultaCaixa consulta)
{
    // There is no default on purpose of the list: a value without a case falls through to the
    // empty text at the end.
    switch (consulta) {
    case ConsultaCaixa::Retiradas:
        // Outgoing entries: 'R' reads "Retirada/Sangria" and 'D' reads "Outro Débito".
        return linhasCaixa("S", "'R', 'D'", "Retirada/Sangria", "Outro Débito", "R");
    case ConsultaCaixa::Suprimentos:
        // Here the last "S" is a classification, not the outgoing direction that the same letter
        // means as the first argument. A 'C' entry reads "Outro Crédito".
        return linhasCaixa("E", "'C', 'S'", "Suprimento", "Outro Crédito", "S");
    case ConsultaCaixa::DescontoVendas:
        // ven_009 is already net of the discount, so the gross value is rebuilt by adding it back:
        // 90.00 with a discount of 10.00 shows 100.00.
        return kVendasDoCaixa + QStringLiteral(
                   "select v.ven_001 as id_venda, v.ven_029 as numero_venda, %1 as local_venda, "
                   "       v.ven_009 as valor_venda, v.ven_007 as valor_desconto, "
                   "       v.ven_009 + v.ven_007 as valor_sem_desconto, v.cli_001, "
                   "       coalesce(cl.cli_002, v.nome_cliente, '') as nome_cliente "
                   "  from vendas_caixa v %2"
                   "  left join clientes cl on cl.cli_001 = v.cli_001 and cl.emp_001 = v.emp_001 "
                   " where v.ven_007 > 0 order by v.ven_001")
                                    .arg(kLocalVenda, kMesa);
    case ConsultaCaixa::DescontoItens:
        // Each discounted item keeps its own row, in the order of the sale and then of the item.
        // Without the coalesces a null code or description would make the whole joined text null.
        return kVendasDoCaixa + QStringLiteral(
                   "select coalesce(mt.mat_004, '') || '-' || coalesce(mt.mat_003, '') as produto, "
                   "       vi.ite_003 as valor_unitario, vi.desconto as valor_desconto "
                   "  from vendas_caixa v "
                   "  join vendaitem vi on vi.emp_001 = v.emp_001 and vi.ven_001 = v.ven_001 "
                   "  join materiais mt on mt.mat_001 = vi.mat_001 and mt.emp_001 = vi.emp_001 "
                   " where vi.desconto > 0 order by v.ven_001, vi.ite_001");
    case ConsultaCaixa::ProdutosVendidos: return produtosVendidos(false, kOrdemCategoria);
    case ConsultaCaixa::ProdutosVendidosPorFaturamento:
        // Sorts on the rounded total, the output column, so products equal to the cent fall back
        // to their description.
        return produtosVendidos(false, QStringLiteral("valor_total_item desc, descricao_produto"));
    case ConsultaCaixa::ProdutosVendidosLucro: return produtosVendidos(true, kOrdemCategoria);
    case ConsultaCaixa::ProdutosDevolvidos:
        // Starts from the returns because the session is the return's own: the sale may have been
        // made in another one. A return without a recorded value takes its share of the item: 1 of
        // 2 units totalling 30.00 gives 15.00, and nullif turns a zero quantity into null instead
        // of a division error. Grouping by the sale's key is what lets its other columns be
        // selected without being listed; the table's name comes from another table and has to be.
        return QStringLiteral(
                   "select v.ven_001 as id_venda, v.ven_029 as numero_venda, v.numero_cupom, %1 as local_venda, "
                   "       coalesce(u.usu_002, '') as responsavel, coalesce(mt.mat_003, '') as descricao_produto, "
                   "       sum(d.quantidade) as qtde_item, "
                   // what was refunded, as the return recorded it
                   "       sum(coalesce(d.valor, round(d.quantidade * vi.ite_005 / nullif(vi.ite_002, 0), 2))) "
                   "         as valor_total_item "
                   "  from devolucaoitem d "
                   "  join vendaitem vi on vi.emp_001 = d.id_empresa and vi.ven_001 = d.id_venda "
                   "                   and vi.ite_001 = d.id_vendaitem "
                   "  join venda v on v.ven_001 = d.id_venda and v.emp_001 = d.id_empresa %2"
                   "  join materiais mt on mt.mat_001 = vi.mat_001 and mt.emp_001 = vi.emp_001 "
                   "  left join usuarios u on u.usu_001 = d.id_usuario "
                   " where d.id_caixa = :caixa and d.id_empresa = :emp "
                   " group by v.ven_001, v.emp_001, m.mes_002, u.usu_002, vi.mat_001, mt.mat_003 "
                   " order by v.ven_001, mt.mat_003")
            .arg(kLocalVendaMaiusculo, kMesa);
    // Two sets are joined: 'P' for cancelled items of sales with an entry in this session, 'V' for
    // the items of sales cancelled whole, found by the session that opened them. The first select
    // names the columns, so the second must keep their order and number. One product cancelled for
    // two reasons gives two 'P' rows, as the reason is part of the grouping. The repeated %1 and
    // %2 are filled in both halves by the one arg call.
    case ConsultaCaixa::ProdutosCancelados:
        // the reason of a cancelled sale is the one its cancellation appended to ven_027
        return QStringLiteral(
                   "select * from ( "
                   "  select v.ven_001 as id_venda, v.ven_029 as numero_venda, v.numero_cupom, %1 as local_venda, "
                   "         v.ven_004 as data_venda, coalesce(mt.mat_003, '') as descricao_produto, "
                   "         sum(vi.ite_002) as qtde_item, fn_arredonda_centavos(sum(vi.ite_005)) as valor_total_item, "
                   "         coalesce(vi.justificativa_cancelamento, '') as motivo, 'P' as tipo "
                   "    from venda v %2"
                   "    join vendaitem vi on vi.emp_001 = v.emp_001 and vi.ven_001 = v.ven_001 "
                   "    join materiais mt on mt.mat_001 = vi.mat_001 and mt.emp_001 = vi.emp_001 "
                   "   where v.emp_001 = :emp and vi.sit_001 = 2 "
                   "     and exists (select 1 from caixaitem ci where ci.id_empresa = v.emp_001 "
                   "                    and ci.id_caixa = :caixa and ci.id_venda = v.ven_001) "
                   "   group by v.ven_001, v.emp_001, m.mes_002, vi.mat_001, mt.mat_003, vi.justificativa_cancelamento "
                   "  union all "
                   "  select v.ven_001, v.ven_029, v.numero_cupom, %1, v.ven_004, coalesce(mt.mat_003, ''), "
                   "         sum(vi.ite_002), fn_arredonda_centavos(sum(vi.ite_005)), coalesce(v.ven_027, ''), 'V' "
                   "    from venda v %2"
                   "    join vendaitem vi on vi.emp_001 = v.emp_001 and vi.ven_001 = v.ven_001 "
                   "    join materiais mt on mt.mat_001 = vi.mat_001 and mt.emp_001 = vi.emp_001 "
                   "   where v.emp_001 = :emp and v.id_caixa_abertura = :caixa and v.sit_001 = 2 "
                   "   group by v.ven_001, v.emp_001, m.mes_002, vi.mat_001, mt.mat_003) c "
                   " order by id_venda, tipo, descricao_produto")
            .arg(kLocalVenda, kMesa);
    case ConsultaCaixa::MovimentoFormaPag:
        // Sums the entries, not the sales: a sale of 50.00 paid 30.00 in one form and 20.00 in
        // another adds to each form its part. Grouping by the kind's name puts all unlisted kinds
        // in a single "Outro" row. The state test excludes only 2, where vendas_caixa accepts only
        // 1.
        return QStringLiteral(
                   "select coalesce(f.for_002, '') as descricao_forma, ci.tipo_movimento, %1 as tipo_venda, "
                   "       sum(ci.valor) as valor_total "
                   "  from caixaitem ci "
                   "  join venda v on v.ven_001 = ci.id_venda and v.emp_001 = ci.id_empresa "
                   "  join formapgto f on f.for_001 = ci.id_formapgto and f.emp_001 = ci.id_empresa "
                   " where ci.id_caixa = :caixa and ci.id_empresa = :emp and ci.tipo_movimento = 'E' "
                   "   and v.sit_001 <> 2 "
                   " group by f.for_002, ci.tipo_movimento, tipo_venda "
                   " order by ci.tipo_movimento, descricao_forma, tipo_venda")
            .arg(kTipoVenda);
    case ConsultaCaixa::AcrescimosVendas:
        // ven_008 holds the couvert too, so it is taken out to leave the plain surcharge: 25.00
        // with couverts of 6.00 and 4.00 gives 15.00, and 10.00 in the couvert column. The
        // coalesces sit inside the sum because one null would make the whole difference null and
        // drop that sale from it.
        return acrescimos(QStringLiteral(
            "sum(v.ven_008 - coalesce(v.valor_couvert_f, 0) - coalesce(v.valor_couvert_m, 0)) as valor_acrescimo, "
            "sum(v.ven_009) as valor_venda, coalesce(sum(v.nro_pessoas), 0) as nro_pessoas, "
            "sum(coalesce(v.valor_couvert_f, 0) + coalesce(v.valor_couvert_m, 0)) as valor_couvert"));
    case ConsultaCaixa::AcrescimosVendasPorUsuario:
        // The sale goes to its id_entregador or, failing that, to the gar_001 of its first item.
        // That item is read in a subquery because a join to the items would multiply the sale, and
        // with it count(*) and the sums. Sales that match no user stay, under an empty name.
        return kVendasDoCaixa + QStringLiteral(
                   "select coalesce(u.usu_002, '') as entregador, v.ven_024, %1 as tipo_venda, "
                   "       count(*) as qtde_vendas, "
                   "       sum(v.ven_008 - coalesce(v.valor_couvert_f, 0) - coalesce(v.valor_couvert_m, 0)) "
                   "         as valor_acrescimo, sum(v.ven_009) as valor_venda "
                   "  from vendas_caixa v "
                   "  left join usuarios u on u.usu_001 = coalesce(v.id_entregador, "
                   "    (select vi.gar_001 from vendaitem vi where vi.emp_001 = v.emp_001 and vi.ven_001 = v.ven_001 "
                   "      order by vi.ite_001 limit 1)) "
                   " where v.ven_008 > 0 "
                   " group by u.usu_002, v.ven_024 "
                   " order by entregador, v.ven_024")
                                    .arg(kTipoVenda);
    case ConsultaCaixa::AcrescimosVendasCouvert:
        // The filter is still ven_008 above 0, not the couvert, so a kind with other surcharges
        // only appears with a couvert of 0.
        return acrescimos(QStringLiteral(
            "sum(coalesce(v.valor_couvert_f, 0) + coalesce(v.valor_couvert_m, 0)) as valor_couvert, "
            "sum(v.ven_009) as valor_venda"));
    case ConsultaCaixa::VendasCFe:
        // One row per sale, picked by ven_038 alone; numero_cupom is shown but not tested.
        return kVendasDoCaixa + QStringLiteral(
                   "select %1 as tipo_venda, v.numero_cupom, v.ven_009 as valor_venda "
                   "  from vendas_caixa v where v.ven_038 is not null order by v.ven_001")
                                    .arg(kTipoVenda);
    case ConsultaCaixa::VendasFiado:
        // One row per payment entry, with the entry's own value: a sale of 100.00 with 60.00 in a
        // form marked b_fiado lists 60.00. The sale reads like "125 - Balcão".
        return QStringLiteral(
                   "select coalesce(cl.cli_002, v.nome_cliente, '') as nome_cliente, "
                   "       v.ven_029::text || ' - ' || %1 as venda, ci.valor "
                   "  from caixaitem ci "
                   "  join venda v on v.ven_001 = ci.id_venda and v.emp_001 = ci.id_empresa "
                   "  join formapgto f on f.for_001 = ci.id_formapgto and f.emp_001 = ci.id_empresa "
                   "  left join clientes cl on cl.cli_001 = v.cli_001 and cl.emp_001 = v.emp_001 "
                   " where ci.id_caixa = :caixa and ci.id_empresa = :emp and ci.tipo_movimento = 'E' "
                   "   and f.b_fiado and v.sit_001 <> 2 "
                   " order by ci.item")
            .arg(kTipoVenda);
    // The flag is compared with b_taxa_entrega, so these two listings never share a sale.
    case ConsultaCaixa::DetalheVendasDelivery: return detalheVendas(true);
    case ConsultaCaixa::DetalheVendasRetirada: return detalheVendas(false);
    }
    return {};
}

}  // namespace

db::Result AbreConsultaCaixa(ConsultaCaixa consulta, int id_caixa, int id_empresa)
{
    // Each text uses both :caixa and :emp, and a new one should do the same, since both are bound
    // whatever the query. The company is the caller's argument, not the one in session.
    return db::mainConnection().exec(sql(consulta),
                                     {{QStringLiteral("caixa"), id_caixa}, {QStringLiteral("emp"), id_empresa}});
}

}  // namespace qvx::caixa
