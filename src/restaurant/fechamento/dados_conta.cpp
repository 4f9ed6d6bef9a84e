/*
 * Runs the SQL behind a sale's printed bill and turns the rows into report structs. Both item
 * queries open with the same item subquery and outer select, so they return the same fourteen
 * columns, which leItens reads by position; the add-on queries share leOpcionais in the same way.
 * ItensContaCupom joins items and add-ons in memory by ite_001 to fill the receipt. Each function
 * queries the main connection afresh, and a changed select list has to go together with the
 * indexes of its reader.
 */
#include "restaurant/fechamento/dados_conta.h"

#include "platform/brformat.h"
#include "sales/fechamento/cupom_fechamento.h"
#include "shell/db/connection.h"
#include "shell/rec_proj.h"

namespace qvx::restaurante {
namespace {

// The company comes from RecProj.iEmp, so a sale number is looked up only within the current
// company. flag_taxa_10 is a factor in the SQL (ite_005 * 0.1 * :taxa): 1 gives the ten percent
// fee, 0 gives none. The add-on queries have no fee and take the default.
db::Params daVenda(int id_venda, int flag_taxa_10 = 0)
{
    return {{QStringLiteral("venda"), id_venda},
            {QStringLiteral("emp"), RecProj.iEmp},
            {QStringLiteral("taxa"), flag_taxa_10}};
}

// The live items of the sale with the product's name and the company's name of the size.
const QString kItensVivos = QStringLiteral(
    "with itens as ("
    "  select i.ite_001, i.ite_002, i.ite_003, i.ite_006, i.data_hora_lancamento, i.sit_001, i.desconto, "
    "    i.acrescimo, i.ite_005, i.numero_pedido, i.mat_001, coalesce(i.item_fracionado, 0) as item_fracionado, "
    "    coalesce(i.tamanho, '') as tamanho, "
    "    trim(m.mat_003 || case when i.b_venda_tamanho then ' (' || coalesce(case i.tamanho "
    "      when 'P' then d.tamanho_p when 'M' then d.tamanho_m when 'G' then d.tamanho_g "
    "      when 'GG' then d.tamanho_gg when 'E' then d.tamanho_extra end, '') || ')' else '' end) as descricao_item "
    "  from vendaitem i "
    "  join materiais m on m.mat_001 = i.mat_001 and m.emp_001 = i.emp_001 "
    "  left join desc_tamanho_material d on d.id_empresa = i.emp_001 "
    "  where i.ven_001 = :venda and i.emp_001 = :emp and i.sit_001 not in (0, 1, 2, 3)) ");

// ite_001, quantity, price, description, observation, time, state, discount, total, order,
// product, group: the columns every item list reads in this order.
const QString kColunas = QStringLiteral(
    "select x.*, fn_situacoes(x.sit_001) as situacao, x.ite_005 * 0.1 * :taxa as valor_taxa10 from (");

// Columns 0 to 11 come from the inner select; 12 and 13 are the state text and the fee that the
// outer select appends.
QList<ItemContaRep> leItens(const db::Result& r)
{
    QList<ItemContaRep> itens;
    for (int i = 0; i < r.rowCount(); ++i) {
        ItemContaRep item;
        item.ite_001 = r.value(i, 0).toInt();
        item.qtdevenda = r.value(i, 1).toDouble();
        item.vlrvenda = r.value(i, 2).toDouble();
        item.descricao_item = r.text(i, 3);
        item.observacao = r.text(i, 4);
        item.data_hora_lancamento = r.value(i, 5).toDateTime();
        item.sit_001 = r.value(i, 6).toInt();
        item.desconto = r.value(i, 7).toDouble();
        item.valor_total = r.value(i, 8).toDouble();
        item.numero_pedido = r.value(i, 9).toInt();
        item.mat_001 = r.value(i, 10).toInt();
        item.item_fracionado = r.value(i, 11).toInt();
        item.situacao = r.text(i, 12);
        item.valor_taxa10 = r.value(i, 13).toDouble();
        // An item of 50.00 with the fee flag at 1 has a fee of 5.00 and a total of 55.00 here;
        // with the flag at 0 it stays at 50.00.
        item.valor_total_taxa10 = item.valor_total + item.valor_taxa10;
        if (item.item_fracionado > 0)
            item.qtd_fracao = TextoFracao(item.qtdevenda);
        itens.append(item);
    }
    return itens;
}

// Both texts go into one arg call, which fills the two places in a single pass, so an add-on name
// that itself holds '%2' stays as it is.
QList<OpcionalContaRep> leOpcionais(const db::Result& r)
{
    QList<OpcionalContaRep> linhas;
    for (int i = 0; i < r.rowCount(); ++i)
        linhas.append(
            {r.value(i, 0).toInt(),
             // the value in the Brazilian form, whatever the server's locale
             QStringLiteral("Opcional: %1 (Valor: %2)").arg(r.text(i, 1), br::number(r.value(i, 2).toDouble())),
             r.value(i, 2).toDouble()});
    return linhas;
}

}  // namespace

// Product 15 sold in lines of 2 and 3 units, with totals of 8.00 and 12.00 and the same grouping
// values, becomes one line numbered -15 with quantity 5 and total 20.00. It takes the sale's
// ven_004 as its time, since the summed lines may have different ones.
QList<ItemContaRep> qrVendaItemRep(int id_venda, bool agrupar_itens, int flag_taxa_10)
{
    db::Params p = daVenda(id_venda, flag_taxa_10);
    // The flag switches the halves of the union. False lets the first half return the whole items
    // one by one and empties the second; true leaves the first half only the lines with acrescimo
    // above 0 and lets the second sum those at 0 or below.
    p.set(QStringLiteral("agrupar"), agrupar_itens);
    const db::Result r = db::mainConnection().exec(
        kItensVivos + kColunas +
            QStringLiteral(
                "  select ite_001, ite_002, ite_003, descricao_item, ite_006, data_hora_lancamento, sit_001, desconto, "
                "    ite_005, numero_pedido, mat_001, item_fracionado "
                "  from itens where item_fracionado = 0 and (not :agrupar or acrescimo > 0) "
                "  union all "
                "  select -mat_001, sum(ite_002), ite_003, descricao_item, ite_006, "
                "    (select ven_004 from venda where ven_001 = :venda and emp_001 = :emp), sit_001, desconto, "
                "    sum(ite_005), 999, mat_001, item_fracionado "
                "  from itens where item_fracionado = 0 and :agrupar and acrescimo <= 0 "
                "  group by mat_001, tamanho, descricao_item, ite_003, ite_006, sit_001, desconto, item_fracionado"
                ") x order by x.ite_001"),
        p);
    return leItens(r);
}

// Parts of a fraction group are listed singly, so there is no grouping flag. The inner select
// keeps the column order of qrVendaItemRep because leItens reads both results.
QList<ItemContaRep> qrVendaItemFracionadoRep(int id_venda, int flag_taxa_10)
{
    const db::Result r = db::mainConnection().exec(
        kItensVivos + kColunas +
            QStringLiteral("  select ite_001, ite_002, ite_003, descricao_item, ite_006, data_hora_lancamento, sit_001, "
                           "    desconto, ite_005, numero_pedido, mat_001, item_fracionado "
                           "  from itens where item_fracionado > 0) x order by x.ite_001"),
        daVenda(id_venda, flag_taxa_10));
    return leItens(r);
}

// An add-on of 2.00 on an item of 3 units gives a line of 6.00. The item's state is not filtered
// here; ItensContaCupom leaves out the lines of other items because it looks up add-ons only for
// the items it lists.
QList<OpcionalContaRep> qrVendaItemOpcional(int id_venda)
{
    return leOpcionais(db::mainConnection().exec(
        QStringLiteral("select i.ite_001, op.descricao, op.valor * i.ite_002 "
                       "from vendaitemopcional vo "
                       "join vendaitem i on i.ven_001 = vo.id_venda and i.emp_001 = vo.id_empresa "
                       "  and i.ite_001 = vo.id_vendaitem "
                       "join opcional op on op.id_opcional = vo.id_opcional and op.id_empresa = vo.id_empresa "
                       "where vo.id_venda = :venda and vo.id_empresa = :emp "
                       "order by i.ite_001, op.descricao"),
        daVenda(id_venda)));
}

// The subquery g finds the highest live item number of each fraction group. With parts 11 and 12
// of 0.5 unit each, both with an add-on of 4.00, the result is one line of 4.00 under item 12.
// Grouping by id_opcional as well keeps two add-ons of equal name apart.
QList<OpcionalContaRep> qrVendaItemFracionadoOpcional(int id_venda)
{
    return leOpcionais(db::mainConnection().exec(
        QStringLiteral("select g.ultimo, op.descricao, sum(op.valor * i.ite_002) "
                       "from vendaitemopcional vo "
                       "join vendaitem i on i.ven_001 = vo.id_venda and i.emp_001 = vo.id_empresa "
                       "  and i.ite_001 = vo.id_vendaitem "
                       "join opcional op on op.id_opcional = vo.id_opcional and op.id_empresa = vo.id_empresa "
                       "join (select item_fracionado, max(ite_001) as ultimo from vendaitem "
                       "      where ven_001 = :venda and emp_001 = :emp and sit_001 not in (0, 1, 2, 3) "
                       "        and item_fracionado > 0 group by item_fracionado) g "
                       "  on g.item_fracionado = i.item_fracionado "
                       "where vo.id_venda = :venda and vo.id_empresa = :emp and i.sit_001 not in (0, 1, 2, 3) "
                       "group by g.ultimo, op.id_opcional, op.descricao "
                       "order by g.ultimo, op.descricao"),
        daVenda(id_venda)));
}

// The lateral subquery aggregates without a group by, so it yields a row even for a sale with no
// item in state 4, and the coalesces turn its sums into 0. Couvert is charged only with the flag
// on: 2 men at 10.00 and 3 women at 8.00 make 44.00. Advances count only while the sale's state is
// 4, 8, 21 or 19.
std::optional<TotaisMesaRep> qrVendaMesaRep(int id_venda, int emp, bool flag_couvert_mesa, double valor_couvert_masc,
                                            double valor_couvert_fem, int flag_taxa_10)
{
    const db::Result r = db::mainConnection().exec(
        QStringLiteral(
            "select case when v.ven_024 = 'M' then coalesce(v.ven_025, 0) else 0 end, "
            "  case when v.ven_024 = 'M' then coalesce(ms.mes_003, 0) else coalesce(v.ven_026, 0) end, "
            "  case when v.ven_024 = 'M' then ms.mes_002 else 'COMANDA ' || coalesce(v.ven_026::text, '') end, "
            "  v.ven_027, coalesce(v.dat_001_1, v.ven_004), v.nro_pessoas, v.nro_couvert_m, v.nro_couvert_f, "
            "  v.cpf_cliente, v.ven_024, coalesce(it.total, 0), coalesce(it.taxa, 0), coalesce(it.desconto, 0), "
            "  coalesce(it.quantos, 0), "
            "  case when :couvert then :masc::numeric * coalesce(v.nro_couvert_m, 0) else 0 end "
            "    + case when :couvert then :fem::numeric * coalesce(v.nro_couvert_f, 0) else 0 end, "
            "  coalesce((select sum(a.valor) from venda_pag_antecipado a where a.id_venda = v.ven_001 "
            "     and a.id_empresa = v.emp_001 and a.id_situacao = 4 and v.sit_001 in (4, 8, 21, 19)), 0), "
            "  v.ven_029, now()::timestamp "
            "from venda v "
            "left join mesa ms on ms.mes_001 = v.ven_025 and ms.emp_001 = v.emp_001 "
            "left join lateral (select sum(i.ite_005) as total, sum(i.ite_005 * 0.1 * :taxa) as taxa, "
            "    sum(i.desconto) as desconto, count(*) as quantos from vendaitem i "
            "  where i.ven_001 = v.ven_001 and i.emp_001 = v.emp_001 and i.sit_001 = 4) it on true "
            "where v.ven_001 = :venda and v.emp_001 = :emp"),
        {{QStringLiteral("venda"), id_venda},
         {QStringLiteral("emp"), emp},
         {QStringLiteral("couvert"), flag_couvert_mesa},
         {QStringLiteral("masc"), valor_couvert_masc},
         {QStringLiteral("fem"), valor_couvert_fem},
         {QStringLiteral("taxa"), flag_taxa_10}});
    if (!r.rowCount())
        return std::nullopt;
    TotaisMesaRep t;
    t.id_mesa = r.value(0, 0).toInt();
    t.nro_mesa = r.value(0, 1).toInt();
    t.descricao_mesa = r.text(0, 2);
    t.obs_mesa = r.text(0, 3);
    t.data_abertura = r.value(0, 4).toDateTime();
    t.nro_pessoas = r.value(0, 5).toInt();
    t.nro_couvert_m = r.value(0, 6).toInt();
    t.nro_couvert_f = r.value(0, 7).toInt();
    t.cpf_cliente = r.text(0, 8);
    t.tipo_venda = r.text(0, 9);
    t.valor_venda = t.total_itens = r.value(0, 10).toDouble();
    t.valor_tx = r.value(0, 11).toDouble();
    t.valor_desconto = t.valor_desconto_itens = r.value(0, 12).toDouble();
    t.nro_itens = r.value(0, 13).toInt();
    t.total_couvert = r.value(0, 14).toDouble();
    t.valor_antecipado = r.value(0, 15).toDouble();
    t.nro_venda = r.value(0, 16).toInt();
    t.data_atual = r.value(0, 17).toDateTime();
    // Item discounts are reported in valor_desconto but not subtracted here. Items of 200.00, a
    // fee of 20.00 and couvert of 44.00 make 264.00.
    t.valor_total_venda = t.valor_venda + t.valor_tx + t.total_couvert;
    // A sale without a head count is split by one, which keeps the divisor above zero. With
    // 264.00, an advance of 64.00 and 4 people, each pays 50.00.
    const int pessoas = t.nro_pessoas < 1 ? 1 : t.nro_pessoas;
    t.valor_pessoa = (t.valor_total_venda - t.valor_antecipado) / pessoas;
    return t;
}

QList<CupomPOSPagamento> qrVendaPagAntecipado(int id_venda, int flag_taxa_10, double total_couvert)
{
    db::Params p = daVenda(id_venda, flag_taxa_10);
    p.set(QStringLiteral("couvert"), total_couvert);
    // Columns 3 and 4 serve only the sort: payments in the order of their ids, then the pending
    // row. The left join keeps a payment whose form is not found, with an empty name.
    const db::Result r = db::mainConnection().exec(
        QStringLiteral(
            "select coalesce(f.for_002, ''), a.valor, 1 as ordem, a.id_venda_pag_antecipado "
            "from venda_pag_antecipado a "
            "left join formapgto f on f.for_001 = a.id_formapgto and f.emp_001 = a.id_empresa "
            "where a.id_venda = :venda and a.id_empresa = :emp and a.id_situacao = 4 "
            "union all "
            "select 'PAGAMENTO PENDENTE', "
            "  coalesce((select sum(i.ite_005 + i.ite_005 * 0.1 * :taxa) from vendaitem i "
            "     where i.ven_001 = v.ven_001 and i.emp_001 = v.emp_001 and i.sit_001 = 4), 0) + :couvert::numeric "
            "  - coalesce((select sum(a.valor) from venda_pag_antecipado a where a.id_venda = v.ven_001 "
            "     and a.id_empresa = v.emp_001 and a.id_situacao = 4 and v.sit_001 in (4, 8, 21, 19)), 0), 2, 0 "
            "from venda v where v.ven_001 = :venda and v.emp_001 = :emp "
            "order by 3, 4"),
        p);
    QList<CupomPOSPagamento> linhas;
    for (int i = 0; i < r.rowCount(); ++i)
        linhas.append({r.text(i, 0), r.value(i, 1).toDouble()});
    return linhas;
}

// Replaces both item lists of the receipt and leaves its other fields alone. The add-ons of the
// whole sale are read up front, so the loops need no query per item.
void ItensContaCupom(CupomPOS& cupom, int id_venda, bool agrupar_itens, int flag_taxa_10)
{
    const QList<OpcionalContaRep> opcionais = qrVendaItemOpcional(id_venda);
    const QList<OpcionalContaRep> opcionaisFracionados = qrVendaItemFracionadoOpcional(id_venda);
    const auto linhasDe = [](const QList<OpcionalContaRep>& lista, int ite_001) {
        QStringList linhas;
        for (const OpcionalContaRep& o : lista)
            if (o.ite_001 == ite_001)
                linhas << o.descricao;
        return linhas;
    };
    cupom.itens.clear();
    // Grouped lines carry a negative ite_001 and so match no add-on; lines with acrescimo above 0
    // keep their own number and find theirs.
    for (const ItemContaRep& i : qrVendaItemRep(id_venda, agrupar_itens, flag_taxa_10))
        cupom.itens.append({i.descricao_item, i.vlrvenda, i.qtdevenda, i.valor_total, linhasDe(opcionais, i.ite_001)});
    cupom.itensFracionados.clear();
    // The group's add-ons hang on its highest item number, so they print after its last part.
    for (const ItemContaRep& i : qrVendaItemFracionadoRep(id_venda, flag_taxa_10))
        cupom.itensFracionados.append({i.item_fracionado, i.descricao_item, i.vlrvenda, i.qtd_fracao, i.valor_total,
                                       linhasDe(opcionaisFracionados, i.ite_001)});
}

}  // namespace qvx::restaurante
