/*
 * Produces the sales and finance reports, numbered 0 to 28, along three routes. Fiscal coupons go
 * to their own generator, outgoing invoices to a statement built here with optional filters, and
 * the rest to a switch that pairs a number with SQL and values. The last two read beside the
 * window and continue in callbacks that lay out pages, or for invoices may write a PDF, and then
 * tell the caller how it ended. SQL aliases, column lists, titles and names are tied together by
 * the report number alone, so a change to one has to be carried to the others. The SQL fragments
 * share fixed table aliases and placeholders, and the constants built from them depend on their
 * order of definition.
 */
#include "backoffice/relatorios/relatorios_vendas.h"

#include <QDateTime>
#include <stdexcept>

#include "backoffice/relatorios/consulta_relatorio.h"
#include "backoffice/relatorios/geracao_relatorio.h"
#include "backoffice/relatorios/relatorio_cfe_emitidos.h"
#include "backoffice/relatorios/saida_relatorio.h"
#include "platform/brformat.h"
#include "platform/prompt.h"
#include "platform/report/report_job.h"
#include "shell/db/connection.h"
#include "shell/rec_proj.h"

namespace qvx::backoffice {
namespace {

using F = FormatoLista;

// MensagemSemDadosVendas chooses between this text and the next one by report number.
const QString kSemDadosPeriodo = QStringLiteral("Sem dados no período selecionado!");
const QString kSemDadosExibir = QStringLiteral("Sem dados para exibir!");
// Travels as the text of an exception from fornecedorDoFiltro and is shown to the user by
// ImprimeRelatorioVendas, so it has to stay readable as a message.
const QString kFornecedorInvalido =
    QStringLiteral("Fornecedor inválido, Por favor informe um fornecedor válido");

// Each sale of the company that moved in a cash session, once, in the last session it moved
// in: a table paid partly before a shift change posts lines of one sale in two sessions, and
// its items and surcharge are sold once.
QString vendasMovimentadas()
{
    // Gives a derived table named `cv` and needs :id_empresa bound. A sale 10 with lines in
    // sessions 5 and 6 yields the single row (10, 6). Joining caixaitem directly would give a row
    // per line and multiply the sums of its items.
    return QStringLiteral(
        "(select ci.id_venda, ci.id_empresa, max(ci.id_caixa) as id_caixa from caixaitem ci"
        "  where ci.id_empresa = :id_empresa and ci.id_venda is not null group by ci.id_venda, ci.id_empresa) cv\n");
}

// The position is the report number tested throughout this code. The entries for fiscal documents
// hold their places even though consultaVendas has no statement for them.
const char* const kNomesVendas[kQuantidadeRelatoriosVendas] = {
    "Produtos vendidos",
    "Produtos vendidos (agrupado por data)",
    "Produtos cancelados",
    "Produtos vendidos por fornecedor",
    "Taxas e serviços",
    "Taxas de Couvert",
    "CFe emitidos (SAT)",
    "CFe cancelados (SAT)",
    "CFe emitidos (NFCe)",
    "CFe cancelados (NFCe)",
    "Cupons fiscais emitidos (ECF)",
    "Cupons fiscais cancelados (ECF)",
    "Caixinha dos garçons",
    "Comissão de vendas (resumido)",
    "Comissão de vendas (detalhado)",
    "Notas fiscais de saida (NFe)",
    "Notas fiscais de saida canceladas (NFe)",
    "Pagamentos parciais (Mesa/Comanda)",
    "Pagamentos parciais cancelados (Mesa/Comanda)",
    "Resumo financeiro",
    "Lista de produtos",
    "Listagem de sangria e suprimentos",
    "Listagem de entrada por forma de pagamento",
    "CFe emitidos (MFE)",
    "CFe cancelados (MFE)",
    "Listagem de contas á pagar",
    "Listagem notas de compras",
    "Fluxo de Caixa Sintético",
    "Fluxo de Caixa Analítico",
};

// Filled at program start by a function defined further down. That works because the function
// builds its text from literals and not from a constant of this unit that might not be ready yet.
const QString kVendasCaixa = SqlVendasCaixa();

// Starts with `and`, so it must follow an existing condition, and expects the sale to be aliased
// `v`. DTFIM is midnight after the last day, hence the strict comparison.
const QString kPeriodoVenda = QStringLiteral(" and v.ven_004 >= :DTINI and v.ven_004 < :DTFIM");

// A null or unlisted type becomes 'Outro', so grouping by this text puts such sales together.
const QString kTipoVendaTexto = QStringLiteral(
    "case v.ven_024 when 'M' then 'Mesa' when 'B' then 'Balcão' when 'C' then 'Comanda'"
    " when 'D' then 'Delivery' when 'P' then 'PDV' else 'Outro' end");

// Only the column name is written into the SQL, and it comes from the code; the type itself is
// bound by consultaVendas under the same non-empty test. The parameter lets a subquery with
// another alias reuse the filter.
QString filtroTipo(const FiltroRelatorioVendas& f, const char* coluna = "v.ven_024")
{
    return f.tipoVenda.isEmpty() ? QString() : QStringLiteral(" and %1 = :tipo_venda").arg(QLatin1String(coluna));
}

// Null stands for all categories and adds nothing. The default column needs the product aliased
// `mat` in the statement.
QString filtroCategoria(const FiltroRelatorioVendas& f, const char* coluna = "mat.cat_001")
{
    return f.categoria.isNull() ? QString() : QStringLiteral(" and %1 = :categoria").arg(QLatin1String(coluna));
}

// Items of the products sold through the cash sessions, as report 0 and the sales chart
// read them.
QString sqlProdutosVendidos(const FiltroRelatorioVendas& f)
{
    // The sessions' source holds each sale once, so the item sums aren't doubled. The null and
    // zero columns at the end give the result the same column names as the cancelled products'
    // statement, which has nothing to put there either.
    return QStringLiteral(
               "select mat.mat_004, mat.mat_003, sum(vi.ite_002) as qtdevenda, sum(vi.ite_005) as vlrvenda,\n"
               "       coalesce(sum(vi.desconto), 0) as desconto, coalesce(sum(vi.acrescimo), 0) as acrescimo,\n"
               "       null::timestamp as ven_004, 0 as totgeral, 0 as taxa, 0 as taxagarcon\n"
               "  from ") +
        kVendasCaixa +
        QStringLiteral(
               "  join vendaitem vi on vi.ven_001 = v.ven_001 and vi.emp_001 = v.emp_001 and vi.sit_001 not in (0, 1, 2, 3)\n"
               "  join materiais mat on mat.mat_001 = vi.mat_001 and mat.emp_001 = vi.emp_001\n"
               " where v.sit_001 = 1") +
        kPeriodoVenda + filtroTipo(f) + filtroCategoria(f) +
        QStringLiteral("\n group by mat.mat_004, mat.mat_003\n order by qtdevenda desc, mat.mat_004");
}

// The period's item total and each time stamp's service fee are read once each and joined
// to the groups, not computed again for every output row.
QString sqlProdutosPorData(const FiltroRelatorioVendas& f)
{
    // The two leading subqueries call the sale `v2`, so they need their own copy of the filter. It
    // names the same :tipo_venda placeholder, which is bound once.
    const QString tipo = filtroTipo(f, "v2.ven_024");
    // Groups are made by the full time stamp and only printed as a day, so two sales at different
    // times on one day give separate rows with the same date. `total` always has exactly one row,
    // so the cross join neither adds nor drops groups, and `taxas` has one row per stamp. The last
    // column is 10% of the period's total: 250 gives 25.
    return QStringLiteral(
               "with total as (\n"
               "  select coalesce(sum(i2.ite_005), 0) as totgeral from vendaitem i2\n"
               "    join venda v2 on v2.ven_001 = i2.ven_001 and v2.emp_001 = i2.emp_001\n"
               "   where v2.emp_001 = :id_empresa and v2.sit_001 = 1\n"
               "     and v2.ven_004 >= :DTINI and v2.ven_004 < :DTFIM") +
        tipo +
        QStringLiteral(
               "),\n"
               "taxas as (\n"
               "  select v2.ven_004, sum(v2.ven_031) as taxa from venda v2\n"
               "   where v2.emp_001 = :id_empresa and v2.sit_001 = 1\n"
               "     and v2.ven_004 >= :DTINI and v2.ven_004 < :DTFIM") +
        tipo +
        QStringLiteral(
               "\n   group by v2.ven_004),\n"
               "grupos as (\n"
               "  select v.ven_004, mat.mat_004, cat.cat_002, mat.mat_003, sum(vi.ite_002) as qtdevenda,\n"
               "         sum(vi.ite_005) as vlrvenda, coalesce(sum(vi.desconto), 0) as desconto,\n"
               "         coalesce(sum(vi.acrescimo), 0) as acrescimo\n"
               "    from vendaitem vi\n"
               "    join venda v on v.ven_001 = vi.ven_001 and v.emp_001 = vi.emp_001\n"
               "    join materiais mat on mat.mat_001 = vi.mat_001 and mat.emp_001 = vi.emp_001\n"
               "    left join categoria cat on cat.cat_001 = mat.cat_001 and cat.emp_001 = mat.emp_001\n"
               "   where v.emp_001 = :id_empresa and v.sit_001 = 1 and mat.mat_008 > 0 and vi.sit_001 not in (0, 2, 3)") +
        kPeriodoVenda + filtroTipo(f) + filtroCategoria(f) +
        QStringLiteral(
               "\n   group by v.ven_004, mat.mat_004, cat.cat_002, mat.mat_003)\n"
               "select g.mat_003, g.mat_004, g.qtdevenda, g.vlrvenda, g.desconto, g.acrescimo,\n"
               "       to_char(g.ven_004, 'dd/mm/YYYY') as data_venda, g.cat_002, t.totgeral,\n"
               "       coalesce(x.taxa, 0) as taxa, t.totgeral / 100 * 10 as taxagarcon\n"
               "  from grupos g\n"
               " cross join total t\n"
               "  left join taxas x on x.ven_004 = g.ven_004\n"
               " order by g.ven_004, g.cat_002, g.mat_004");
}

// The items of cancelled sales and the cancelled items of the sales that went on. A sale
// cancelled whole is counted once, from its own items, even when it had moved in a session.
QString sqlProdutosCancelados(const FiltroRelatorioVendas& f)
{
    // Both halves of the union use the same aliases, so one text serves the two. Filtering just
    // one half would mix restricted and unrestricted sums.
    const QString filtros = filtroTipo(f) + filtroCategoria(f);
    // The halves are kept apart by v.sit_001, equal to 2 in the first and different from 2 in the
    // second. The outer grouping joins a product found in both: 2 units from cancelled sales and 1
    // cancelled item give 3. It must be `union all`, since a plain union would merge two equal
    // rows and lose one. Only the second half requires the sale to have moved in a cash session.
    return QStringLiteral(
               "select q.mat_004, q.mat_003, sum(q.qtdevenda) as qtdevenda, sum(q.vlrvenda) as vlrvenda,\n"
               "       sum(q.desconto) as desconto, sum(q.acrescimo) as acrescimo,\n"
               "       null::timestamp as ven_004, 0 as totgeral, 0 as taxa, 0 as taxagarcon\n"
               "  from (select mat.mat_004, mat.mat_003, sum(vi.ite_002) as qtdevenda, sum(vi.ite_005) as vlrvenda,\n"
               "               coalesce(sum(vi.desconto), 0) as desconto, coalesce(sum(vi.acrescimo), 0) as acrescimo\n"
               "          from venda v\n"
               "          join vendaitem vi on vi.ven_001 = v.ven_001 and vi.emp_001 = v.emp_001\n"
               "          join materiais mat on mat.mat_001 = vi.mat_001 and mat.emp_001 = vi.emp_001\n"
               "         where v.emp_001 = :id_empresa and v.sit_001 = 2") +
        kPeriodoVenda + filtros +
        QStringLiteral(
               "\n         group by mat.mat_004, mat.mat_003\n"
               "        union all\n"
               "        select mat.mat_004, mat.mat_003, sum(vi.ite_002), sum(vi.ite_005),\n"
               "               coalesce(sum(vi.desconto), 0), coalesce(sum(vi.acrescimo), 0)\n"
               "          from ") +
        kVendasCaixa +
        QStringLiteral(
               "          join vendaitem vi on vi.ven_001 = v.ven_001 and vi.emp_001 = v.emp_001 and vi.sit_001 in (2)\n"
               "          join materiais mat on mat.mat_001 = vi.mat_001 and mat.emp_001 = vi.emp_001\n"
               "         where v.sit_001 <> 2") +
        kPeriodoVenda + filtros +
        QStringLiteral(
            "\n         group by mat.mat_004, mat.mat_003) q\n"
            " group by q.mat_004, q.mat_003\n order by qtdevenda desc, q.mat_004");
}

// Needs :id_fornecedor bound, which consultaVendas does for report 3 alone.
QString sqlProdutosFornecedor()
{
    // The unit price is part of the grouping, so a product sold at two prices takes two rows. The
    // nested sum adds the groups up over the whole result: rows of 30 and 70 each carry a totgeral
    // of 100. The inner join to the supplier leaves out products whose supplier isn't found.
    return QStringLiteral(
               "select mat.mat_004, mat.mat_003, mat.mat_012 as custo_produto, f.id_fornecedor, f.nome_fantasia,\n"
               "       vi.ite_003 as valor_unitario, sum(vi.ite_002) as qtdevenda, sum(vi.ite_005) as vlrvenda,\n"
               "       sum(sum(vi.ite_005)) over () as totgeral\n"
               "  from vendaitem vi\n"
               "  join venda v on v.ven_001 = vi.ven_001 and v.emp_001 = vi.emp_001\n"
               "  join materiais mat on mat.mat_001 = vi.mat_001 and mat.emp_001 = vi.emp_001\n"
               "  join fornecedor f on f.id_fornecedor = mat.id_fornecedor and f.id_empresa = mat.emp_001\n"
               " where v.emp_001 = :id_empresa and v.sit_001 = 1 and mat.mat_008 > 0 and vi.sit_001 not in (0, 2, 3)\n"
               "   and mat.id_fornecedor = :id_fornecedor") +
        kPeriodoVenda +
        QStringLiteral(
            "\n group by mat.mat_004, mat.mat_003, mat.mat_012, f.id_fornecedor, f.nome_fantasia, vi.ite_003\n"
            " order by mat.mat_004");
}

// Surcharges (4) or cover charges (5) of the closed sales moved in the company's sessions.
QString sqlAcrescimos(const FiltroRelatorioVendas& f, bool couvert)
{
    // Each of the two parts may be null, and a null would make the whole sum null, so each is
    // turned into 0 separately.
    const QString couverts = QStringLiteral("(coalesce(v.valor_couvert_f, 0) + coalesce(v.valor_couvert_m, 0))");
    // ven_008 includes the cover charges, so report 4 takes them off: 15 with 5 of cover charge
    // counts as 10 here, and the 5 goes to report 5.
    const QString valor = couvert ? couverts : QStringLiteral("(v.ven_008 - ") + couverts + QLatin1Char(')');
    // The surcharge test looks at ven_008 before the cover charge is taken off, so a sale with
    // nothing but a cover charge is still counted, with a surcharge of 0.
    const QString condicao = couvert ? couverts + QStringLiteral(" > 0") : QStringLiteral("v.ven_008 > 0");
    // The argument fills %1 in this first piece only, as the rest is appended afterwards. The
    // person named is the deliverer or, without one, the waiter of the sale's first item (ite_001
    // = 1). The date is the opening day of the cash session, while the period filter tests the
    // sale's own time.
    QString sql = QStringLiteral(
                      "select sum(q.acrescimo) as total_acrescimo_venda, sum(q.ven_009) as total_venda,\n"
                      "       count(*) as qtd_venda, q.tipo_venda, q.data, %1 as entregador\n"
                      "  from (select ")
                      .arg(couvert ? QStringLiteral("''::text") : QStringLiteral("q.entregador")) +
        valor + QStringLiteral(" as acrescimo, v.ven_009, ") + kTipoVendaTexto +
        QStringLiteral(
            " as tipo_venda,\n"
            "               coalesce(ue.usu_002, ug.usu_002) as entregador, c.data_abertura::date as dia,\n"
            "               to_char(c.data_abertura, 'dd/mm/yyyy') as data\n"
            "          from ") +
        kVendasCaixa +
        QStringLiteral(
            "          left join usuarios ue on ue.usu_001 = v.id_entregador\n"
            "          left join vendaitem i1 on i1.emp_001 = v.emp_001 and i1.ven_001 = v.ven_001 and i1.ite_001 = 1\n"
            "          left join usuarios ug on ug.usu_001 = i1.gar_001\n"
            "         where v.sit_001 = 1 and ") +
        condicao + kPeriodoVenda + filtroTipo(f) + QStringLiteral(") q\n");
    // `data` is text in day-month order, in which 01/02 would sort before 31/01, so the real date
    // in q.dia gives the order. It goes through min() because it isn't a grouping column. The
    // cover charge version selects a constant in place of the person, so it needs no grouping by
    // one.
    sql += couvert ? QStringLiteral(" group by q.tipo_venda, q.data order by min(q.dia), q.tipo_venda")
                   : QStringLiteral(" group by q.entregador, q.tipo_venda, q.data order by q.entregador, min(q.dia)");
    return sql;
}

// The period applies to the opening of the cash session and not to the sale, so a tip taken after
// midnight counts on the day its session was opened. Tips whose user isn't found are summed in one
// row without a name.
const QString kSqlCaixinha = QStringLiteral(
    "select u.usu_002 as nome, sum(t.valor) as total\n"
    "  from trocogarcom t\n"
    "  join venda v on v.ven_001 = t.id_venda and v.emp_001 = t.id_empresa\n"
    "  join caixa c on c.id_caixa = t.id_caixa and c.id_empresa = t.id_empresa\n"
    "  left join usuarios u on u.usu_001 = t.id_usuario\n"
    " where t.id_empresa = :id_empresa and v.sit_001 = 1\n"
    "   and c.data_abertura >= :DTINI and c.data_abertura < :DTFIM\n"
    " group by u.usu_002\n order by u.usu_002");

// The rate is a percentage held by the company, the same for its sellers: sales of 1000 at 5 give
// 1000 * 5 * 0.01 = 50. Sales without a known seller are dropped by the inner join. Grouping also
// by id_vendedor keeps two sellers with the same name apart.
const QString kSqlComissao = QStringLiteral(
    "select u.usu_002 as nome_vendedor, e.comissao_vendedor, sum(v.ven_009) as total_vendas,\n"
    "       sum(v.ven_009) * e.comissao_vendedor * 0.01 as total_comissao\n"
    "  from venda v\n"
    "  join usuarios u on u.usu_001 = v.id_vendedor\n"
    "  join empresas e on e.emp_001 = v.emp_001\n"
    " where v.emp_001 = :id_empresa and v.sit_001 = 1 and v.ven_004 >= :DTINI and v.ven_004 < :DTFIM\n"
    " group by v.id_vendedor, u.usu_002, e.comissao_vendedor\n order by u.usu_002");

// One row per sale, with the commission worked out as in the summary. The customer's registered
// name comes first, and the name stored on the sale is used when there is no registered one.
const QString kSqlComissaoDetalhado = QStringLiteral(
    "select u.usu_002 as nome_vendedor, v.ven_009 as total_venda,\n"
    "       v.ven_009 * e.comissao_vendedor * 0.01 as total_comissao,\n"
    "       coalesce(cl.cli_002, v.nome_cliente) as nome_cliente, v.ven_029 as numero_venda, v.ven_004 as data_venda\n"
    "  from venda v\n"
    "  join usuarios u on u.usu_001 = v.id_vendedor\n"
    "  join empresas e on e.emp_001 = v.emp_001\n"
    "  left join clientes cl on cl.cli_001 = v.cli_001 and cl.emp_001 = v.emp_001\n"
    " where v.emp_001 = :id_empresa and v.ven_004 >= :DTINI and v.ven_004 < :DTFIM\n"
    " order by v.id_vendedor, v.ven_004");

// Serves reports 17 and 18, which differ only in the :situacao value bound by consultaVendas. The
// tab number is coalesced because joining a null to 'COMANDA ' would make the whole text null. The
// period tests the time of the sale, not that of the payment.
const QString kSqlPagamentosParciais = QStringLiteral(
    "select v.ven_029 as numero_venda,\n"
    "       case when v.ven_024 = 'M' then m.mes_002 else 'COMANDA ' || coalesce(v.ven_026::text, '') end as mesa_comanda,\n"
    "       v.ven_009 as valor_venda, p.valor as valor_movimento, u.usu_002 as responsavel,\n"
    "       v.ven_004 as data_hora_venda, p.data_hora as data_hora_movimento,\n"
    "       case p.id_situacao when 4 then 'PAGO' else 'CANCELADO' end as situacao, p.observacao\n"
    "  from venda_pag_antecipado p\n"
    "  join venda v on v.ven_001 = p.id_venda and v.emp_001 = p.id_empresa\n"
    "  left join mesa m on m.mes_001 = v.ven_025 and m.emp_001 = v.emp_001\n"
    "  left join usuarios u on u.usu_001 = p.id_usuario\n"
    " where p.id_empresa = :id_empresa and p.id_situacao = :situacao and v.sit_001 = 1 and v.ven_024 in ('M', 'C')\n"
    "   and v.ven_004 >= :DTINI and v.ven_004 < :DTFIM\n"
    " order by v.ven_029, p.data_hora");

// Each day's payables paid against its closed sales; `acumulado` carries the balance from
// the first day on.
const QString kSqlResumoFinanceiro = QStringLiteral(
    "with pagos as (\n"
    "  select data_pagamento::date as dia, sum(valor_pago) as total from cpagar\n"
    "   where id_empresa = :id_empresa and id_situacao = 7 and data_pagamento >= :DTINI and data_pagamento < :DTFIM\n"
    "   group by 1),\n"
    " vendas as (\n"
    "  select ven_004::date as dia, sum(ven_009) as total from venda\n"
    "   where emp_001 = :id_empresa and sit_001 = 1 and ven_004 >= :DTINI and ven_004 < :DTFIM\n"
    "   group by 1),\n"
    " dias as (\n"
    "  select coalesce(p.dia, s.dia) as dia, coalesce(p.total, 0) as total_cpagar, coalesce(s.total, 0) as total_creceber\n"
    "    from pagos p full join vendas s on s.dia = p.dia)\n"
    "select dia as data_pagamento, fn_nome_dia_semana(dia) as dia_semana, total_cpagar,\n"
    "       case when sum(total_cpagar) over () = 0 then 0\n"
    "            else round(total_cpagar / sum(total_cpagar) over () * 100, 2) end as percent_cpagar,\n"
    "       total_creceber,\n"
    "       case when sum(total_creceber) over () = 0 then 0\n"
    "            else round(total_creceber / sum(total_creceber) over () * 100, 2) end as percent_creceber,\n"
    "       total_creceber - total_cpagar as saldo,\n"
    "       sum(total_creceber - total_cpagar) over (order by dia) as acumulado\n"
    "  from dias\n order by dia");

// Takes no period, since it lists the products as they are now; DesenhoRelatorioVendas leaves the
// period line out to match.
QString sqlListaProdutos(const FiltroRelatorioVendas& f)
{
    // The calculated margin is the markup over cost: a cost of 8 and a price of 10 give (10 / 8 -
    // 1) * 100 = 25. A null or zero cost takes the fixed 100, which also avoids a division by
    // zero. The registered margin is listed beside it for comparison.
    return QStringLiteral(
               "select mat.mat_004 as cod_ref, mat.mat_003 as descricao, mat.mat_012 as preco_custo,\n"
               "       mat.mat_008 as preco_venda, mat.mat_018 as margem,\n"
               "       case when coalesce(mat.mat_012, 0) <> 0 then (mat.mat_008 / mat.mat_012 - 1) * 100 else 100 end\n"
               "         as margem_calc,\n"
               "       cat.cat_002 as categoria, uni.uni_003 as unidade\n"
               "  from materiais mat\n"
               "  left join categoria cat on cat.cat_001 = mat.cat_001 and cat.emp_001 = mat.emp_001\n"
               "  left join unidades uni on uni.uni_001 = mat.uni_001 and uni.emp_001 = mat.emp_001\n"
               " where mat.emp_001 = :id_empresa") +
        filtroCategoria(f) + QStringLiteral("\n order by mat.mat_003");
}

// The where clause admits four classifications, so the else branch of the first case can only be
// 'D'. The user shown is the one of the cash session, not of the single entry. The session's note
// has its own alias because both tables have an `observacao`.
const QString kSqlSangrias = QStringLiteral(
    "select ci.valor, ci.id_empresa, ci.id_caixa, ci.observacao, c.observacao as observacao_caixa, ci.data,\n"
    "       case ci.classificacao when 'S' then 'Suprimento' when 'C' then 'Outro Crédito'\n"
    "            when 'R' then 'Retirada/Sangria' else 'Outro Débito' end as classif,\n"
    "       u.usu_002 as nome_usuario, fn_situacoes(c.id_situacao) as desc_status, c.data_abertura, c.data_fechamento,\n"
    "       ci.tipo_movimento, case ci.tipo_movimento when 'E' then 'Entrada' else 'Saída' end as desc_tipo_movimento\n"
    "  from caixaitem ci\n"
    "  join caixa c on c.id_caixa = ci.id_caixa and c.id_empresa = ci.id_empresa\n"
    "  left join usuarios u on u.usu_001 = c.id_usuario\n"
    " where ci.id_empresa = :id_empresa and ci.classificacao in ('C', 'S', 'R', 'D')\n"
    "   and ci.data >= :DTINI and ci.data < :DTFIM\n"
    " order by ci.tipo_movimento, ci.data, ci.id_caixa, ci.item");

// `not exists` removes the entries of cancelled sales but keeps those tied to no sale: a null
// id_venda matches nothing. An ordinary join to the sale would lose them. The two casts return the
// chosen period as columns and give the bare placeholders a type.
const QString kSqlEntradasForma = QStringLiteral(
    "select sum(ci.valor) as total_forma, f.for_002 as desc_forma, ci.tipo_movimento,\n"
    "       cast(:data_inicial as date) as data_inicial, cast(:data_final as date) as data_final\n"
    "  from caixaitem ci\n"
    "  join formapgto f on f.for_001 = ci.id_formapgto and f.emp_001 = ci.id_empresa\n"
    " where ci.id_empresa = :id_empresa and ci.tipo_movimento = 'E' and ci.data >= :DTINI and ci.data < :DTFIM\n"
    "   and not exists (select 1 from venda v where v.ven_001 = ci.id_venda and v.emp_001 = ci.id_empresa\n"
    "                                            and v.sit_001 = 2)\n"
    " group by f.for_002, ci.tipo_movimento\n order by total_forma desc, ci.tipo_movimento, f.for_002");

// The period applies to the due date, so a bill without one isn't listed. The user table is joined
// twice under two aliases, once for who entered the bill and once for who cancelled it. An unknown
// or null kind reads 'Não informado'.
const QString kSqlContasPagar = QStringLiteral(
    "select p.id_cpagar, p.descricao, p.nota, p.data, p.data_vencimento, p.documento, p.valor,\n"
    "       case p.especie when 0 then 'Boleto' when 1 then 'Cartão' when 2 then 'Cheque' when 3 then 'Crediário'\n"
    "            when 4 then 'Débito Conta' when 5 then 'Duplicata' when 6 then 'Nota avulsa'\n"
    "            when 7 then 'Promissória' else 'Não informado' end as especie_desc,\n"
    "       f.nome_fantasia as nome_fornecedor, ct.descricao as conta_desc, p.id_situacao,\n"
    "       ui.usu_002 as usuario_insercao, uc.usu_002 as usuario_cancelamento, p.data_cancelamento,\n"
    "       p.id_caixa, p.itemcaixaitem, p.id_movimentocc\n"
    "  from cpagar p\n"
    "  left join fornecedor f on f.id_fornecedor = p.id_fornecedor and f.id_empresa = p.id_empresa\n"
    "  left join conta ct on ct.id_conta = p.id_conta and ct.id_empresa = p.id_empresa\n"
    "  left join usuarios ui on ui.usu_001 = p.id_usuario\n"
    "  left join usuarios uc on uc.usu_001 = p.id_usuario_cancelamento\n"
    " where p.id_empresa = :id_empresa and p.id_situacao = 4\n"
    "   and p.data_vencimento >= :data_inicial and p.data_vencimento < :data_limite\n"
    " order by p.data_vencimento, p.id_cpagar");

// Selected and sorted by the day of entry, not of issue. It reads invoice headers only, so each
// row is one invoice and valor_total can be added up over the rows.
const QString kSqlNotasCompra = QStringLiteral(
    "select n.id_nota_entrada, n.id_fornecedor, n.numero, n.data_emissao, n.data_entrada, n.serie, n.valor_total,\n"
    "       n.cfop, f.nome_fantasia\n"
    "  from nota_entrada n\n"
    "  left join fornecedor f on f.id_fornecedor = n.id_fornecedor and f.id_empresa = n.id_empresa\n"
    " where n.id_empresa = :id_empresa and n.id_situacao = 1\n"
    "   and n.data_entrada >= :data_inicial and n.data_entrada < :data_limite\n"
    " order by n.data_entrada, n.numero");

// Per cash session opened in the period: the sale entries per sale type (the closing's
// payment line the entry names), the other movements, and the surcharges and cover
// charges of the closed sales moved in it.
const QString kSqlFluxoCaixa = QStringLiteral(
    "with sessoes as (\n"
    "  select id_caixa, id_empresa, data_abertura, data_fechamento from caixa\n"
    "   where id_empresa = :id_empresa and data_abertura >= :DTINI and data_abertura < :DTFIM),\n"
    " movimentos as (\n"
    "  select ci.id_caixa,\n"
    "   coalesce(sum(ci.valor) filter (where ci.tipo_movimento = 'E' and ci.classificacao = 'V' and ei.ite_001 is not null and v.ven_024 = 'M'), 0) as total_mesa,\n"
    "   coalesce(sum(ci.valor) filter (where ci.tipo_movimento = 'E' and ci.classificacao = 'V' and ei.ite_001 is not null and v.ven_024 = 'D'), 0) as total_delivery,\n"
    "   coalesce(sum(ci.valor) filter (where ci.tipo_movimento = 'E' and ci.classificacao = 'V' and ei.ite_001 is not null and v.ven_024 = 'B'), 0) as total_balcao,\n"
    "   coalesce(sum(ci.valor) filter (where ci.tipo_movimento = 'E' and ci.classificacao = 'V' and ei.ite_001 is not null and v.ven_024 = 'C'), 0) as total_comanda,\n"
    "   coalesce(sum(ci.valor) filter (where ci.tipo_movimento = 'E' and ci.classificacao = 'V' and ei.ite_001 is not null and v.ven_024 = 'P'), 0) as total_pdv,\n"
    "   coalesce(sum(ci.valor) filter (where ci.tipo_movimento = 'E' and ci.classificacao = 'S'), 0) as total_suprimento,\n"
    "   coalesce(sum(ci.valor) filter (where ci.tipo_movimento = 'E' and ci.classificacao = 'C'), 0) as total_outros_creditos,\n"
    "   coalesce(sum(ci.valor) filter (where ci.tipo_movimento = 'S' and ci.classificacao = 'R'), 0) as total_retirada,\n"
    "   coalesce(sum(ci.valor) filter (where ci.tipo_movimento = 'S' and ci.classificacao = 'D'), 0) as total_outros_debitos\n"
    "    from caixaitem ci\n"
    "    join sessoes s on s.id_caixa = ci.id_caixa and s.id_empresa = ci.id_empresa\n"
    "    left join encerravenda e on e.enc_001 = ci.id_encerravenda and e.emp_001 = ci.id_empresa and e.sit_001 = 1\n"
    "    left join encerravendaitem ei on ei.enc_001 = e.enc_001 and ei.emp_001 = e.emp_001\n"
    "                                 and ei.ite_001 = ci.item_encerravenda\n"
    "    left join venda v on v.ven_001 = e.ven_001 and v.emp_001 = e.emp_001\n"
    "   group by ci.id_caixa),\n"
    " acrescimos as (\n"
    "  select cv.id_caixa,\n"
    "         sum(v.ven_008 - coalesce(v.valor_couvert_f, 0) - coalesce(v.valor_couvert_m, 0)) as acrescimo_venda,\n"
    "         sum(coalesce(v.valor_couvert_f, 0) + coalesce(v.valor_couvert_m, 0)) as valor_couvert\n"
    "    from ") + vendasMovimentadas() + QStringLiteral(
    "    join sessoes s on s.id_caixa = cv.id_caixa and s.id_empresa = cv.id_empresa\n"
    "    join venda v on v.ven_001 = cv.id_venda and v.emp_001 = cv.id_empresa and v.sit_001 = 1\n"
    "   group by cv.id_caixa),\n"
    " fluxo as (\n"
    "  select s.id_caixa, s.data_abertura, s.data_fechamento,\n"
    "         coalesce(m.total_mesa, 0) as total_mesa, coalesce(m.total_delivery, 0) as total_delivery,\n"
    "         coalesce(m.total_balcao, 0) as total_balcao, coalesce(m.total_comanda, 0) as total_comanda,\n"
    "         coalesce(m.total_pdv, 0) as total_pdv, coalesce(m.total_suprimento, 0) as total_suprimento,\n"
    "         coalesce(m.total_outros_creditos, 0) as total_outros_creditos,\n"
    "         coalesce(m.total_retirada, 0) as total_retirada, coalesce(m.total_outros_debitos, 0) as total_outros_debitos,\n"
    "         coalesce(a.acrescimo_venda, 0) as acrescimo_venda, coalesce(a.valor_couvert, 0) as valor_couvert\n"
    "    from sessoes s\n"
    "    left join movimentos m on m.id_caixa = s.id_caixa\n"
    "    left join acrescimos a on a.id_caixa = s.id_caixa)\n"
    "select f.*,\n"
    "       f.total_mesa + f.total_delivery + f.total_balcao + f.total_comanda + f.total_pdv\n"
    "         + f.total_outros_creditos + f.total_suprimento as receitas,\n"
    "       f.total_retirada + f.total_outros_debitos + f.acrescimo_venda + f.valor_couvert as despesas,\n"
    "       f.total_mesa + f.total_delivery + f.total_balcao + f.total_comanda + f.total_pdv\n"
    "         + f.total_outros_creditos + f.total_suprimento\n"
    "         - (f.total_retirada + f.total_outros_debitos + f.acrescimo_venda + f.valor_couvert) as saldo_atual\n"
    "  from fluxo f\n order by f.data_abertura, f.id_caixa");

// Deliberately ends inside the where clause: consultaNotasSaida appends its optional conditions
// and then the order. An `order by` placed here would make those additions invalid SQL. The
// letters C and A match the two values that function binds to :situacao, 2 and 11.
const QString kSqlNotasSaida = QStringLiteral(
    "select n.id_nota_saida, n.id_cliente, n.serie, n.cfop, n.valor_total, n.id_situacao, n.data_saida,\n"
    "       n.data_emissao, n.numero, n.chave_autorizacao, n.chave_cancelamento, n.finalidade, n.chave_nf_devolvida,\n"
    "       case n.id_situacao when 2 then 'C' when 11 then 'A' else '-' end as situacao,\n"
    "       c.cli_002 as nome_cliente, c.tipo_pessoa, c.situacao_ie, cf.cfop_descricao\n"
    "  from nota_saida n\n"
    "  left join clientes c on c.cli_001 = n.id_cliente and c.emp_001 = n.id_empresa\n"
    "  left join cidades cid on cid.cid_001 = c.cid_001\n"
    "  left join cfop cf on cf.cfop_codigo = n.cfop\n"
    " where n.id_empresa = :id_empresa and n.id_situacao = :situacao\n"
    "   and n.data_emissao >= :data_inicio and n.data_emissao < :data_fim");

// Must name the same numbers for which TipoFiscalRelatorioVendas returns a type, as
// ImprimeRelatorioVendas passes that type on whenever this is true.
bool indiceCupons(int indice)
{
    return (indice >= 6 && indice <= 11) || indice == 23 || indice == 24;
}

// Guards the reads of the name table: -1 and 29 both throw, 0 and 28 pass.
void confereIndice(int indice)
{
    if (indice < 0 || indice >= kQuantidadeRelatoriosVendas)
        throw std::invalid_argument(QStringLiteral("Relatório %1 não existe.").arg(indice).toStdString());
}

// Holds the period in two forms for all statements, and any one of them names only some of the
// values. Statements on time stamps use DTINI and DTFIM, those on dates the other three.
db::Params parametrosPeriodo(const QDate& inicio, const QDate& fim)
{
    // For 01/03 to 31/03, DTFIM is 01/04 at 00:00 and data_limite is 01/04, both exclusive.
    // data_final stays 31/03 and is meant for showing, so using it with `<` would lose the last
    // day.
    return {
        {QStringLiteral("id_empresa"), RecProj.iEmp},
        {QStringLiteral("DTINI"), QDateTime(inicio, QTime(0, 0))},
        {QStringLiteral("DTFIM"), QDateTime(fim.addDays(1), QTime(0, 0))},
        {QStringLiteral("data_inicial"), inicio},
        {QStringLiteral("data_final"), fim},
        {QStringLiteral("data_limite"), fim.addDays(1)},
    };
}

// The supplier edit of report 3: blank lists nobody; anything but a number is refused.
int fornecedorDoFiltro(const QString& texto)
{
    // Returning 0 rather than throwing lets an empty edit run the report and end in the ordinary
    // no-data message.
    if (texto.trimmed().isEmpty())
        return 0;
    // The conversion also fails for a number too large for an int, so that is refused with the
    // same message as letters. Spaces around the number are accepted.
    bool ok = false;
    const int id = texto.trimmed().toInt(&ok);
    if (!ok)
        throw std::invalid_argument(kFornecedorInvalido.toStdString());
    return id;
}

// Builds the text and values without touching the database, so a refusal comes before any read. It
// throws for a supplier that isn't a number and for the numbers that belong to the fiscal document
// lists.
ConsultaSql consultaVendas(int indice, const FiltroRelatorioVendas& f)
{
    ConsultaSql c{{}, parametrosPeriodo(f.inicio, f.fim)};
    // Bound whenever the filter carries a type, whether or not the chosen statement has the
    // placeholder. The test is the same as in filtroTipo, so a placeholder that is present always
    // finds its value.
    if (!f.tipoVenda.isEmpty())
        c.params.set(QStringLiteral("tipo_venda"), f.tipoVenda);
    // The same agreement holds here with filtroCategoria.
    if (!f.categoria.isNull())
        c.params.set(QStringLiteral("categoria"), f.categoria.toInt());
    switch (indice) {
    case 0: c.sql = sqlProdutosVendidos(f); break;
    case 1: c.sql = sqlProdutosPorData(f); break;
    case 2: c.sql = sqlProdutosCancelados(f); break;
    case 3:
        c.sql = sqlProdutosFornecedor();
        c.params.set(QStringLiteral("id_fornecedor"), fornecedorDoFiltro(f.fornecedor));
        break;
    case 4: c.sql = sqlAcrescimos(f, false); break;
    case 5: c.sql = sqlAcrescimos(f, true); break;
    case 12: c.sql = kSqlCaixinha; break;
    case 13: c.sql = kSqlComissao; break;
    case 14: c.sql = kSqlComissaoDetalhado; break;
    case 17:
    case 18:
        c.sql = kSqlPagamentosParciais;
        // 4 selects the payments that the statement labels 'PAGO'; the 2 of report 18 falls in its
        // 'CANCELADO' branch.
        c.params.set(QStringLiteral("situacao"), indice == 17 ? 4 : 2);
        break;
    case 19: c.sql = kSqlResumoFinanceiro; break;
    case 20: c.sql = sqlListaProdutos(f); break;
    case 21: c.sql = kSqlSangrias; break;
    case 22: c.sql = kSqlEntradasForma; break;
    case 25: c.sql = kSqlContasPagar; break;
    case 26: c.sql = kSqlNotasCompra; break;
    // Both cash flow reports read the same rows; colunasVendas decides whether the parts or just
    // the sums are shown.
    case 27:
    case 28: c.sql = kSqlFluxoCaixa; break;
    // Catches the coupon and invoice numbers. The callers divert or refuse those earlier, so
    // arriving here means that a report was added without its statement.
    default:
        throw std::invalid_argument(
            QStringLiteral("O relatório %1 é emitido pela lista de documentos fiscais.").arg(indice).toStdString());
    }
    return c;
}

// Shared by reports 0, 1 and 2. The thermal design removes three of these columns by field name,
// so renaming a field here would bring it back onto the roll.
QList<ColunaLista> colunasProdutos()
{
    return {{QStringLiteral("CÓDIGO"), QStringLiteral("mat_004"), 16},
            {QStringLiteral("PRODUTO"), QStringLiteral("mat_003"), 40},
            {QStringLiteral("QTDE"), QStringLiteral("qtdevenda"), 11, F::Quantidade, true},
            {QStringLiteral("VALOR"), QStringLiteral("vlrvenda"), 13, F::Valor, true},
            {QStringLiteral("DESCONTO"), QStringLiteral("desconto"), 11, F::Valor, true},
            {QStringLiteral("ACRÉSCIMO"), QStringLiteral("acrescimo"), 11, F::Valor, true}};
}

// Headings are kept apart from the names in the table because they differ: reports 0 and 1 print
// the same heading under two names. The fiscal document reports get an empty text, as they are
// laid out elsewhere.
QString tituloVendas(int indice)
{
    switch (indice) {
    case 0:
    case 1: return QStringLiteral("RELATÓRIO DE VENDA DE PRODUTOS");
    case 2: return QStringLiteral("RELATÓRIO DE PRODUTOS CANCELADOS");
    case 3: return QStringLiteral("RELATÓRIO DE PRODUTOS VENDIDOS POR FORNECEDOR");
    case 4: return QStringLiteral(" TAXAS E SERVIÇOS");
    case 5: return QStringLiteral("TAXAS DE COUVERT");
    case 12: return QStringLiteral("CAIXINHA DOS GARÇONS");
    case 13: return QStringLiteral("COMISSÃO DE VENDAS (RESUMIDO)");
    case 14: return QStringLiteral("COMISSÃO DE VENDAS (DETALHADO)");
    case 17: return QStringLiteral("PAGAMENTOS PARCIAIS (MESA/COMANDA)");
    case 18: return QStringLiteral("PAGAMENTOS PARCIAIS CANCELADOS (MESA/COMANDA)");
    case 19: return QStringLiteral("RESUMO FINANCEIRO");
    case 20: return QStringLiteral("LISTA DE PRODUTOS");
    case 21: return QStringLiteral("LISTAGEM DE SANGRIA E SUPRIMENTOS");
    case 22: return QStringLiteral("LISTAGEM DE ENTRADA POR FORMA DE PAGAMENTO");
    case 25: return QStringLiteral("LISTAGEM DE CONTAS A PAGAR");
    case 26: return QStringLiteral("LISTAGEM DE NOTAS DE COMPRAS");
    case 27: return QStringLiteral("FLUXO DE CAIXA SINTÉTICO");
    case 28: return QStringLiteral("FLUXO DE CAIXA ANALÍTICO");
    default: return {};
    }
}

// The second value of each column must match an alias in the statement consultaVendas picks for
// the same number. Reports that share a case here also share those aliases.
QList<ColunaLista> colunasVendas(int indice)
{
    switch (indice) {
    case 0:
    case 2: return colunasProdutos();
    // The date and category go before the common columns. Both are specific to this grouping; the
    // other two product statements don't select them.
    case 1: {
        QList<ColunaLista> c{{QStringLiteral("DATA"), QStringLiteral("data_venda"), 14},
                             {QStringLiteral("CATEGORIA"), QStringLiteral("cat_002"), 16}};
        return c + colunasProdutos();
    }
    case 3:
        return {{QStringLiteral("CÓDIGO"), QStringLiteral("mat_004"), 14},
                {QStringLiteral("PRODUTO"), QStringLiteral("mat_003"), 34},
                {QStringLiteral("FORNECEDOR"), QStringLiteral("nome_fantasia"), 20},
                {QStringLiteral("CUSTO"), QStringLiteral("custo_produto"), 10, F::Valor},
                {QStringLiteral("VL. UNIT."), QStringLiteral("valor_unitario"), 10, F::Valor},
                {QStringLiteral("QTDE"), QStringLiteral("qtdevenda"), 10, F::Quantidade, true},
                {QStringLiteral("VALOR"), QStringLiteral("vlrvenda"), 12, F::Valor, true}};
    case 4:
        return {{QStringLiteral("ENTREGADOR/GARÇOM"), QStringLiteral("entregador"), 26},
                {QStringLiteral("TIPO"), QStringLiteral("tipo_venda"), 14},
                {QStringLiteral("DATA"), QStringLiteral("data"), 14},
                {QStringLiteral("QTD. VENDAS"), QStringLiteral("qtd_venda"), 12, F::Inteiro},
                {QStringLiteral("VL. VENDAS"), QStringLiteral("total_venda"), 14, F::Valor, true},
                {QStringLiteral("VL. ACREC."), QStringLiteral("total_acrescimo_venda"), 14, F::Valor, true}};
    // The cover charge arrives under the alias total_acrescimo_venda, since sqlAcrescimos uses one
    // statement shape for both reports. The person's column is left out because it is blank in
    // this variant.
    case 5:
        return {{QStringLiteral("TIPO"), QStringLiteral("tipo_venda"), 26},
                {QStringLiteral("DATA"), QStringLiteral("data"), 14},
                {QStringLiteral("QTD. VENDAS"), QStringLiteral("qtd_venda"), 12, F::Inteiro},
                {QStringLiteral("VL. VENDAS"), QStringLiteral("total_venda"), 14, F::Valor, true},
                {QStringLiteral("VL. COUVERT"), QStringLiteral("total_acrescimo_venda"), 14, F::Valor, true}};
    case 12:
        return {{QStringLiteral("GARÇOM"), QStringLiteral("nome"), 60},
                {QStringLiteral("TOTAL"), QStringLiteral("total"), 20, F::Valor, true}};
    // The rate column repeats the company's percentage on every seller's row, next to the two sums
    // it connects.
    case 13:
        return {{QStringLiteral("VENDEDOR"), QStringLiteral("nome_vendedor"), 40},
                {QStringLiteral("COMISSÃO %"), QStringLiteral("comissao_vendedor"), 14, F::Valor},
                {QStringLiteral("TOTAL VENDAS"), QStringLiteral("total_vendas"), 16, F::Valor, true},
                {QStringLiteral("TOTAL COMISSÃO"), QStringLiteral("total_comissao"), 16, F::Valor, true}};
    case 14:
        return {{QStringLiteral("VENDEDOR"), QStringLiteral("nome_vendedor"), 24},
                {QStringLiteral("Nº VENDA"), QStringLiteral("numero_venda"), 10, F::Inteiro},
                {QStringLiteral("DATA"), QStringLiteral("data_venda"), 22, F::DataHora},
                {QStringLiteral("CLIENTE"), QStringLiteral("nome_cliente"), 26},
                {QStringLiteral("TOTAL"), QStringLiteral("total_venda"), 14, F::Valor, true},
                {QStringLiteral("COMISSÃO"), QStringLiteral("total_comissao"), 14, F::Valor, true}};
    case 17:
    case 18:
        return {{QStringLiteral("Nº VENDA"), QStringLiteral("numero_venda"), 9, F::Inteiro},
                {QStringLiteral("MESA/COMANDA"), QStringLiteral("mesa_comanda"), 16},
                {QStringLiteral("VL. VENDA"), QStringLiteral("valor_venda"), 12, F::Valor},
                {QStringLiteral("VALOR"), QStringLiteral("valor_movimento"), 12, F::Valor, true},
                {QStringLiteral("RESPONSÁVEL"), QStringLiteral("responsavel"), 16},
                {QStringLiteral("MOVIMENTO"), QStringLiteral("data_hora_movimento"), 20, F::DataHora},
                {QStringLiteral("SITUAÇÃO"), QStringLiteral("situacao"), 12},
                {QStringLiteral("OBSERVAÇÃO"), QStringLiteral("observacao"), 20}};
    // The running balance follows the order of the days. With daily balances of 100, -30 and 50 it
    // shows 100, 70 and 120, so its last row already is the period's balance.
    case 19:
        return {{QStringLiteral("DATA"), QStringLiteral("data_pagamento"), 12, F::Data},
                {QStringLiteral("DIA"), QStringLiteral("dia_semana"), 12},
                {QStringLiteral("PAGAMENTOS"), QStringLiteral("total_cpagar"), 14, F::Valor, true},
                {QStringLiteral("% PAG."), QStringLiteral("percent_cpagar"), 9, F::Valor},
                {QStringLiteral("VENDAS"), QStringLiteral("total_creceber"), 14, F::Valor, true},
                {QStringLiteral("% VEND."), QStringLiteral("percent_creceber"), 9, F::Valor},
                {QStringLiteral("SALDO"), QStringLiteral("saldo"), 14, F::Valor, true},
                {QStringLiteral("ACUMULADO"), QStringLiteral("acumulado"), 14, F::Valor}};
    case 20:
        return {{QStringLiteral("CÓDIGO"), QStringLiteral("cod_ref"), 14},
                {QStringLiteral("DESCRIÇÃO"), QStringLiteral("descricao"), 34},
                {QStringLiteral("CATEGORIA"), QStringLiteral("categoria"), 16},
                {QStringLiteral("UN."), QStringLiteral("unidade"), 6},
                {QStringLiteral("CUSTO"), QStringLiteral("preco_custo"), 11, F::Valor},
                {QStringLiteral("VENDA"), QStringLiteral("preco_venda"), 11, F::Valor},
                {QStringLiteral("MARGEM"), QStringLiteral("margem"), 10, F::Valor},
                {QStringLiteral("MARGEM CALC."), QStringLiteral("margem_calc"), 11, F::Valor}};
    // Fields come from the entry except for the user, who is the session's. The session number
    // lets a reader tell apart entries of several sessions on one day.
    case 21:
        return {{QStringLiteral("DATA"), QStringLiteral("data"), 18, F::DataHora},
                {QStringLiteral("CAIXA"), QStringLiteral("id_caixa"), 7, F::Inteiro},
                {QStringLiteral("TIPO"), QStringLiteral("desc_tipo_movimento"), 9},
                {QStringLiteral("CLASSIFICAÇÃO"), QStringLiteral("classif"), 16},
                {QStringLiteral("USUÁRIO"), QStringLiteral("nome_usuario"), 14},
                {QStringLiteral("OBSERVAÇÃO"), QStringLiteral("observacao"), 24},
                {QStringLiteral("VALOR"), QStringLiteral("valor"), 12, F::Valor, true}};
    case 22:
        return {{QStringLiteral("FORMA DE PAGAMENTO"), QStringLiteral("desc_forma"), 60},
                {QStringLiteral("TOTAL"), QStringLiteral("total_forma"), 20, F::Valor, true}};
    case 25:
        return {{QStringLiteral("VENCIMENTO"), QStringLiteral("data_vencimento"), 12, F::Data},
                {QStringLiteral("DESCRIÇÃO"), QStringLiteral("descricao"), 24},
                {QStringLiteral("FORNECEDOR"), QStringLiteral("nome_fornecedor"), 20},
                {QStringLiteral("DOCUMENTO"), QStringLiteral("documento"), 12},
                {QStringLiteral("ESPÉCIE"), QStringLiteral("especie_desc"), 12},
                {QStringLiteral("CONTA"), QStringLiteral("conta_desc"), 14},
                {QStringLiteral("VALOR"), QStringLiteral("valor"), 12, F::Valor, true}};
    case 26:
        return {{QStringLiteral("NÚMERO"), QStringLiteral("numero"), 10, F::Inteiro},
                {QStringLiteral("SÉRIE"), QStringLiteral("serie"), 6, F::Inteiro},
                {QStringLiteral("FORNECEDOR"), QStringLiteral("nome_fantasia"), 30},
                {QStringLiteral("EMISSÃO"), QStringLiteral("data_emissao"), 12, F::Data},
                {QStringLiteral("ENTRADA"), QStringLiteral("data_entrada"), 12, F::Data},
                {QStringLiteral("CFOP"), QStringLiteral("cfop"), 8},
                {QStringLiteral("VALOR"), QStringLiteral("valor_total"), 14, F::Valor, true}};
    // Shows only the sums the statement has already worked out, so the formulas live in one place,
    // the SQL.
    case 27:
        return {{QStringLiteral("CAIXA"), QStringLiteral("id_caixa"), 8, F::Inteiro},
                {QStringLiteral("ABERTURA"), QStringLiteral("data_abertura"), 20, F::DataHora},
                {QStringLiteral("RECEITAS"), QStringLiteral("receitas"), 16, F::Valor, true},
                {QStringLiteral("DESPESAS"), QStringLiteral("despesas"), 16, F::Valor, true},
                {QStringLiteral("SALDO ATUAL"), QStringLiteral("saldo_atual"), 16, F::Valor, true}};
    // Lays out the parts behind the summary. With table sales of 100, delivery of 50, other
    // credits of 10 and a supply of 40, receitas is 200. A withdrawal of 30, other debits of 5,
    // surcharges of 12 and cover charges of 3 make despesas 50, so the balance is 150.
    case 28:
        return {{QStringLiteral("CAIXA"), QStringLiteral("id_caixa"), 6, F::Inteiro},
                {QStringLiteral("MESA"), QStringLiteral("total_mesa"), 9, F::Valor, true},
                {QStringLiteral("DELIVERY"), QStringLiteral("total_delivery"), 9, F::Valor, true},
                {QStringLiteral("BALCÃO"), QStringLiteral("total_balcao"), 9, F::Valor, true},
                {QStringLiteral("COMANDA"), QStringLiteral("total_comanda"), 9, F::Valor, true},
                {QStringLiteral("PDV"), QStringLiteral("total_pdv"), 9, F::Valor, true},
                {QStringLiteral("SUPRIM."), QStringLiteral("total_suprimento"), 9, F::Valor, true},
                {QStringLiteral("OUT. CRÉD."), QStringLiteral("total_outros_creditos"), 9, F::Valor, true},
                {QStringLiteral("RETIRADA"), QStringLiteral("total_retirada"), 9, F::Valor, true},
                {QStringLiteral("OUT. DÉB."), QStringLiteral("total_outros_debitos"), 9, F::Valor, true},
                {QStringLiteral("ACRÉSC."), QStringLiteral("acrescimo_venda"), 9, F::Valor, true},
                {QStringLiteral("COUVERT"), QStringLiteral("valor_couvert"), 9, F::Valor, true},
                {QStringLiteral("RECEITAS"), QStringLiteral("receitas"), 10, F::Valor, true},
                {QStringLiteral("DESPESAS"), QStringLiteral("despesas"), 10, F::Valor, true},
                {QStringLiteral("SALDO"), QStringLiteral("saldo_atual"), 10, F::Valor, true}};
    // Gives no columns for the fiscal document reports, which don't use this design.
    default: return {};
    }
}

}  // namespace

// The text goes right after a `from` and leaves the aliases cv, c and v for the caller, who must
// bind :id_empresa. Each sale comes at most once per matching session and sale row. It runs during
// program start to fill kVendasCaixa, so it should keep to literals and functions instead of
// constants defined after that one.
QString SqlVendasCaixa()
{
    return vendasMovimentadas() +
        QStringLiteral(
            "  join caixa c on c.id_caixa = cv.id_caixa and c.id_empresa = cv.id_empresa\n"
            "  join venda v on v.ven_001 = cv.id_venda and v.emp_001 = cv.id_empresa\n");
}

// Prints the last day as chosen, so it must be given the user's dates and not the exclusive limit
// sent to the queries.
QString PeriodoRelatorio(const QDate& inicio, const QDate& fim)
{
    return QStringLiteral("%1 a %2").arg(br::date(inicio), br::date(fim));
}

// Throws for an unknown number before the table is read, and decodes the entry as UTF-8 because
// the names carry accents.
QString NomeRelatorioVendas(int indice)
{
    confereIndice(indice);
    return QString::fromUtf8(kNomesVendas[indice]);
}

// The issued and cancelled reports of a kind share its type; the report number passed beside it
// tells them apart. An empty result marks a report that isn't a coupon list.
QString TipoFiscalRelatorioVendas(int indice)
{
    switch (indice) {
    case 6:
    case 7: return QStringLiteral("SAT");
    case 8:
    case 9: return QStringLiteral("NFCE");
    case 10:
    case 11: return QStringLiteral("ECF");
    case 23:
    case 24: return QStringLiteral("MFE");
    default: return {};
    }
}

// 15 lists the authorised invoices and 16 the cancelled ones, a choice consultaNotasSaida makes
// from the same number.
bool RelatorioNotasSaida(int indice) { return indice == 15 || indice == 16; }

// `&&` binds tighter than `||`, and the whole test is evaluated before the `?`. So 3, 20 to 22 and
// 25 upwards get the general text, while 19 or 23 gets the one about the period.
QString MensagemSemDadosVendas(int indice)
{
    return indice == 3 || (indice >= 20 && indice <= 22) || indice >= 25 ? kSemDadosExibir : kSemDadosPeriodo;
}

// Reads on the main connection and returns the rows directly, unlike ImprimeRelatorioVendas, which
// reads beside the window. The caller waits for it, and an exception for a refused filter reaches
// that caller unhandled.
db::Result ConsultaRelatorioVendas(int indice, const FiltroRelatorioVendas& filtro)
{
    confereIndice(indice);
    // Tested before the statement is built, so these numbers are refused whatever the filter
    // holds.
    if (indiceCupons(indice) || RelatorioNotasSaida(indice))
        throw std::invalid_argument(
            QStringLiteral("O relatório %1 é emitido pela lista de documentos fiscais.").arg(indice).toStdString());
    const ConsultaSql c = consultaVendas(indice, filtro);
    return ConsultaRelatorio(db::mainConnection(), c);
}

// Describes the page only and reads no data, so the same rows can be laid out for a sheet or for
// the thermal roll.
DesenhoLista DesenhoRelatorioVendas(int indice, const FiltroRelatorioVendas& filtro, bool termica)
{
    DesenhoLista d;
    d.titulo = termica ? QString() : tituloVendas(indice);
    d.bobina = termica;
    // Report 20 has no date condition in its SQL, so a period line would claim a limit that wasn't
    // applied.
    if (indice != 20)
        d.linhas << QStringLiteral("PERÍODO: ") + PeriodoRelatorio(filtro.inicio, filtro.fim);
    d.colunas = colunasVendas(indice);
    if (termica) {
        // The roll has room for the product and its quantity and value only.
        QList<ColunaLista> estreitas;
        // For reports 0 and 2 this leaves product, quantity and value out of six columns. Report 1
        // keeps its date and category as well, and report 4 has none of the three fields and
        // passes through unchanged.
        for (const ColunaLista& c : d.colunas)
            if (c.campo != QLatin1String("desconto") && c.campo != QLatin1String("acrescimo") &&
                c.campo != QLatin1String("mat_004"))
                estreitas << c;
        d.colunas = estreitas;
    }
    return d;
}

namespace {

// The outgoing invoices' list as a statement, every value bound.
ConsultaSql consultaNotasSaida(int indice, const QDate& inicio, const QDate& fim, int cliente, const QString& cfop)
{
    // Works on a copy of the shared text, which must still end in the where clause when the
    // conditions are added.
    QString sql = kSqlNotasSaida;
    // data_fim is the exclusive limit, midnight after the last day, despite being paired with
    // data_inicio by name. The situation value has to agree with the heading that
    // DocumentoNotasSaida picks from the same index.
    db::Params p{
        {QStringLiteral("id_empresa"), RecProj.iEmp},
        {QStringLiteral("situacao"), indice == 16 ? 2 : 11},
        {QStringLiteral("data_inicio"), QDateTime(inicio, QTime(0, 0))},
        {QStringLiteral("data_fim"), QDateTime(fim.addDays(1), QTime(0, 0))},
    };
    // Zero or less means all customers. Condition and value are added together, so neither can be
    // there without the other.
    if (cliente > 0) {
        sql += QStringLiteral(" and n.id_cliente = :id_cliente");
        p.set(QStringLiteral("id_cliente"), cliente);
    }
    // A blank edit and "0" both mean no CFOP filter. DocumentoNotasSaida applies the same rule to
    // the heading.
    if (!cfop.trimmed().isEmpty() && cfop.trimmed() != QLatin1String("0")) {
        sql += QStringLiteral(" and n.cfop = :cfop");
        p.set(QStringLiteral("cfop"), cfop.trimmed());
    }
    // Has to come after the optional conditions, as SQL takes no further `and` once the order is
    // given.
    sql += QStringLiteral("\n order by n.data_emissao, n.numero");
    return {sql, p};
}

}  // namespace

report::Document DocumentoNotasSaida(int indice, const QDate& inicio, const QDate& fim, const QString& cfop,
                                     const db::Result& notas)
{
    // Turns "0" into a blank so that the heading doesn't show a code when no filter was applied.
    const QString sCFOP = cfop.trimmed() == QLatin1String("0") ? QString() : cfop.trimmed();
    DesenhoLista d;
    d.titulo = QStringLiteral("RELATÓRIO DE NOTA FISCAL DE SAÍDA");
    // The three values go in with a single call, which replaces them in one pass, so a percent
    // sign typed in the CFOP can't be taken for another marker.
    d.linhas << QStringLiteral("SITUAÇÃO: %1    CFOP: %2    PERÍODO: %3")
                    .arg(indice == 16 ? QStringLiteral("Canceladas") : QStringLiteral("Autorizadas"), sCFOP,
                         PeriodoRelatorio(inicio, fim));
    d.colunas = {{QStringLiteral("NÚMERO"), QStringLiteral("numero"), 10, F::Inteiro},
                 {QStringLiteral("EMISSÃO"), QStringLiteral("data_emissao"), 12, F::Data},
                 {QStringLiteral("SAÍDA"), QStringLiteral("data_saida"), 12, F::Data},
                 {QStringLiteral("DESTINATÁRIO"), QStringLiteral("nome_cliente"), 34},
                 {QStringLiteral("SÉRIE"), QStringLiteral("serie"), 6, F::Inteiro},
                 {QStringLiteral("CFOP"), QStringLiteral("cfop"), 7},
                 {QStringLiteral("VALOR"), QStringLiteral("valor_total"), 13, F::Valor, true},
                 {QStringLiteral("SIT"), QStringLiteral("situacao"), 5}};
    return DocumentoLista(d, notas);
}

// Takes an already built document to either a PDF file or the preview. It returns once the work
// has started, and aoTerminar brings the end. That callback is called without a test for empty, so
// a callable must be passed; `owner` has to outlive the work.
void ExibeOuGravaRelatorio(const QString& titulo, report::Document documento, bool exporta_pdf,
                           const QString& caminho_pdf, QWidget& owner, issuing::AoGerarRelatorioCFe aoTerminar)
{
    using issuing::FimRelatorioCFe;
    // Only one side of the choice is evaluated, so the document is moved just once although both
    // sides name it.
    const bool iniciado =
        exporta_pdf ? GravaPdfRelatorio(titulo, std::move(documento), caminho_pdf, owner,
                                        [aoTerminar](bool gravado) {
                                            aoTerminar(gravado ? FimRelatorioCFe::Gerado : FimRelatorioCFe::Interrompido);
                                        })
                    : GeraPaginasRelatorio(titulo, std::move(documento), owner,
                                           [dono = &owner, aoTerminar](report::ReportJob* job) {
                                               // Without a job nothing is shown, and the end is
                                               // reported as interrupted. Otherwise the preview
                                               // call comes first and the caller is told after it.
                                               if (job)
                                                   ExibeRelatorio(*job, {}, dono);
                                               aoTerminar(job ? FimRelatorioCFe::Gerado : FimRelatorioCFe::Interrompido);
                                           });
    // Covers work that was never started, so that the caller isn't left waiting for an end.
    if (!iniciado)
        aoTerminar(FimRelatorioCFe::Interrompido);
}

// Runs the invoice list in two background steps, the read and then the pages or the PDF. The
// caller gets one of three ends: generated, no data or interrupted.
void GeraRelatorioNotasSaida(int indice, const QDate& inicio, const QDate& fim, int cliente, const QString& cfop,
                             bool exporta_pdf, const QString& caminho_pdf, QWidget& owner,
                             issuing::AoGerarRelatorioCFe aoTerminar)
{
    const ConsultaSql consulta = consultaNotasSaida(indice, inicio, fim, cliente, cfop);
    // The values are copied because the function returns before the rows arrive. `owner` is a
    // reference, and copying it would mean copying the widget, which Qt forbids, so its address is
    // captured under another name.
    const bool iniciado = ConsultaRelatorioAoLado(consulta, owner, [=, dono = &owner](std::optional<db::Result> notas) {
        // During a PDF export no message box is opened; the caller learns of the empty result from
        // SemDados and decides what to do.
        if (notas && notas->rowCount() == 0 && !exporta_pdf)
            informar(kSemDadosPeriodo);
        // Must come before the row count below, which reads the result and needs one to be there.
        if (!notas)
            return aoTerminar(issuing::FimRelatorioCFe::Interrompido);
        if (notas->rowCount() == 0)
            return aoTerminar(issuing::FimRelatorioCFe::SemDados);
        const QString titulo = QStringLiteral("RELATÓRIO DE NOTA FISCAL DE SAÍDA");
        // The document is built from the rows before the next step begins, and the final callback
        // is handed on, so this step reports nothing more.
        ExibeOuGravaRelatorio(titulo, DocumentoNotasSaida(indice, inicio, fim, cfop, *notas), exporta_pdf, caminho_pdf,
                              *dono, aoTerminar);
    });
    if (!iniciado)
        aoTerminar(issuing::FimRelatorioCFe::Interrompido);
}

// Entry point for printing any of the reports. It checks the number, routes the two kinds of
// fiscal document away, and takes the rest through the read, the layout and the preview. An
// unknown number throws to the caller; a refused filter is shown as a message and ends in false.
void ImprimeRelatorioVendas(int indice, const FiltroRelatorioVendas& filtro, bool termica,
                            const QString& impressoraTermica, QWidget& owner, std::function<void(bool exibido)> aoTerminar)
{
    // Lets the code below report an end without asking whether a callback was given. It is copied
    // into the later lambdas, which outlive this call.
    const auto avisa = [aoTerminar = std::move(aoTerminar)](bool exibido) {
        if (aoTerminar)
            aoTerminar(exibido);
    };
    // Stands outside the try below on purpose of scope: an unknown number is a programming error
    // and passes to the caller, while a refused filter is something the user can correct.
    confereIndice(indice);
    // Narrows the three ends of the fiscal lists to the yes or no used here, so both an empty list
    // and an interruption count as not shown.
    const auto exibido = [avisa](issuing::FimRelatorioCFe fim) { avisa(fim == issuing::FimRelatorioCFe::Gerado); };
    // The coupon list gets `false` and an empty path because this route previews and doesn't
    // export. The thermal choice isn't passed on to it.
    if (indiceCupons(indice))
        return GeraRelatorioCFe(indice, filtro.inicio, filtro.fim, TipoFiscalRelatorioVendas(indice), false, {},
                                filtro.cfop, owner, exibido);
    // The customer filter is used on this route only; the statements from consultaVendas don't
    // read it.
    if (RelatorioNotasSaida(indice))
        return GeraRelatorioNotasSaida(indice, filtro.inicio, filtro.fim, filtro.cliente, filtro.cfop, false, {}, owner,
                                       exibido);
    ConsultaSql consulta;
    // The statement is built before the read starts so that a bad supplier is reported at once,
    // without a progress dialog. The variable is declared outside because the read below needs it.
    try {
        consulta = consultaVendas(indice, filtro);
    } catch (const std::invalid_argument& recusa) {
        informar(QString::fromStdString(recusa.what()));
        return avisa(false);
    }
    // read beside the window, under the progress dialog with its cancel
    const bool iniciado = ConsultaRelatorioAoLado(consulta, owner, [=, dono = &owner](std::optional<db::Result> linhas) {
        // The message is for a read that worked and found nothing. An empty optional, a read
        // without a result, ends without this message.
        if (linhas && linhas->rowCount() == 0)
            informar(MensagemSemDadosVendas(indice));
        if (!linhas || linhas->rowCount() == 0)
            return avisa(false);
        // Only the product lists and the surcharges have a thermal variant.
        const bool naBobina = termica && (indice <= 2 || indice == 4);
        // The layout follows naBobina and not the user's choice, so a thermal request for report
        // 5, for example, is laid out as an ordinary page with its title.
        GeraPaginasRelatorio(NomeRelatorioVendas(indice),
                             DocumentoLista(DesenhoRelatorioVendas(indice, filtro, naBobina), *linhas), *dono,
                             [=](report::ReportJob* job) {
                                 // The named thermal printer is used only with the roll layout; a
                                 // full page sent there wouldn't fit, so other reports take the
                                 // default settings.
                                 if (job)
                                     ExibeRelatorio(*job,
                                                    naBobina ? report::PrintSettings{impressoraTermica, 1}
                                                             : report::PrintSettings{},
                                                    dono);
                                 // Comes after the preview call, with false when the pages weren't
                                 // made.
                                 avisa(job != nullptr);
                             });
    });
    // Without this, a read that fails to start would leave the caller without an answer.
    if (!iniciado)
        avisa(false);
}

}  // namespace qvx::backoffice
