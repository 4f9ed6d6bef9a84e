/*
 * Loads in one query the sale a closing works on, together with its live items' totals, table,
 * customer, seller, quote and company flags, and looks up a customer's name by itself. The joined
 * tables that may have no match are left joins, so a missing customer, table or quote leaves its
 * fields empty or zero and never hides the sale. Both lookups are bound to the login company in
 * RecProj.iEmp, which must be set before either is called.
 */
#include "sales/fechamento/venda_fechamento.h"

#include "shell/funcao_db.h"
#include "shell/rec_proj.h"
#include "shell/situacoes.h"

namespace qvx::fechamento {

// An empty result means there is nothing to close here, so a caller must test the optional before
// reading it. With exigeCaixa on, a session that doesn't belong to the sale's company hides the
// sale; with it off, the sale loads and the session column comes back null.
std::optional<VendaFechamento> CarregaVendaFechamento(int id_venda, int id_caixa, bool exigeCaixa)
{
    // The lateral subquery has no group by, so it yields one row even for a sale without live
    // items; the join condition nro_itens > 0 is what drops such a sale. Selecting e.emp_001 is
    // not null tells a company whose flags are really false from one whose row was not found,
    // where coalesce also gives false.
    const db::Result r = db::mainConnection().execPrepared(
        QStringLiteral(
            "select v.ven_001, v.ven_029, v.ven_024, coalesce(v.cli_001, 0), v.cpf_cliente, "
            "  coalesce(v.numero_cupom, 0), coalesce(v.id_orcamento, 0), coalesce(v.ven_025, 0), m.mes_002, "
            "  v.ven_027, v.dat_001_1, v.ven_009, v.ven_007, v.ven_008, i.total_itens, i.desconto_itens, "
            "  i.nro_itens, cx.id_caixa, c.cli_002, u.usu_002, coalesce(o.id_formapgto, 0), "
            "  e.emp_001 is not null, coalesce(e.b_utiliza_controle_cliente, false), "
            "  coalesce(e.b_permite_troco_todas_formas, false) "
            "from venda v "
            "join lateral (select sum(ite_005) as total_itens, coalesce(sum(desconto), 0) as desconto_itens, "
            "                     count(*) as nro_itens from vendaitem "
            "               where ven_001 = v.ven_001 and emp_001 = v.emp_001 and sit_001 = :ativo) i "
            "  on i.nro_itens > 0 "
            "left join caixa cx on cx.id_caixa = :caixa and cx.id_empresa = v.emp_001 "
            "left join mesa m on m.mes_001 = v.ven_025 and m.emp_001 = v.emp_001 "
            "left join clientes c on c.cli_001 = v.cli_001 and c.emp_001 = v.emp_001 "
            "left join usuarios u on u.usu_001 = v.id_vendedor "
            "left join orcamento o on o.id_orcamento = v.id_orcamento and o.id_empresa = v.emp_001 "
            "left join empresas e on e.emp_001 = v.emp_001 "
            "where v.ven_001 = :venda and v.emp_001 = :emp and (cx.id_caixa is not null or not :exige)"),
        {{QStringLiteral("ativo"), situacao::kAtivo},
         {QStringLiteral("caixa"), id_caixa},
         {QStringLiteral("venda"), id_venda},
         {QStringLiteral("emp"), RecProj.iEmp},
         {QStringLiteral("exige"), exigeCaixa}});
    if (!r.rowCount())
        return std::nullopt;
    // Columns are read by position, so a column added to or moved in the select shifts the indexes
    // below it. The fields for total to pay, amount paid, remainder and change are not filled here
    // and keep their zero defaults.
    VendaFechamento v;
    v.id_venda = r.value(0, 0).toInt();
    v.nro_venda = r.value(0, 1).toInt();
    v.tipo_venda = r.text(0, 2);
    v.cli_001 = r.value(0, 3).toInt();
    v.cpf_cliente = r.text(0, 4);
    v.numero_cupom = r.value(0, 5).toInt();
    v.id_orcamento = r.value(0, 6).toInt();
    v.id_mesa = r.value(0, 7).toInt();
    v.descricao_mesa = r.text(0, 8);
    v.obs_mesa = r.text(0, 9);
    v.data_abertura = r.value(0, 10).toDateTime();
    v.valor_venda = r.value(0, 11).toDouble();
    v.desconto = r.value(0, 12).toDouble();
    v.acrescimo = r.value(0, 13).toDouble();
    v.total_itens = r.value(0, 14).toDouble();
    v.valor_desconto_itens = r.value(0, 15).toDouble();
    v.nro_itens = r.value(0, 16).toInt();
    v.id_caixa = r.value(0, 17).toInt();
    v.nome_cliente = r.text(0, 18);
    v.nome_vendedor = r.text(0, 19);
    v.id_formapgto_orcamento = r.value(0, 20).toInt();
    v.empresa_lida = r.value(0, 21).toBool();
    v.utiliza_controle_cliente = r.value(0, 22).toBool();
    v.permite_troco_todas_formas = r.value(0, 23).toBool();
    return v;
}

QString NomeCliente(int id_cliente)
{
    QString nome;
    BuscaCampo(nome, QStringLiteral("select cli_002 from clientes where cli_001 = :cliente and emp_001 = :emp"), {},
               false, {{QStringLiteral("cliente"), id_cliente}, {QStringLiteral("emp"), RecProj.iEmp}});
    return nome;
}

}  // namespace qvx::fechamento
