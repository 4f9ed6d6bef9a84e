/*
 * Builds the SQL, runs it and lays out the printed lists for the sales chart, customer sales
 * history, customer account movements, birthdays and ABC curves. A Sql… function pairs statement
 * text with its parameters, its Consulta… partner runs the pair through ConsultaRelatorio on the
 * main connection, and the Desenho… or Documento… function describes the page. The layouts find
 * their data by the column aliases the statements select, so an alias and its use in a layout have
 * to change together. The statements take their company from the global RecProj.iEmp at the moment
 * they are built. The sales history can also be read beside a window, which delivers its sales,
 * items and totals together.
 */
#include "backoffice/relatorios/relatorios_clientes.h"

#include <QDateTime>
#include <QHash>
#include <memory>

#include "backoffice/relatorios/consulta_relatorio.h"
#include "backoffice/relatorios/relatorios_vendas.h"
#include "platform/brformat.h"
#include "platform/report/report_fonts.h"
#include "shell/db/connection.h"
#include "shell/rec_proj.h"

namespace qvx::backoffice {
namespace {

using FC = FormatoLista;

// Binds the company and a half-open period. The end is midnight of the day after fim, so the
// statements must compare it with "<": for 1 to 31 January it is 1 February 00:00, which keeps a
// sale made at 23:59 on the 31st. With "<=" a sale at exactly that midnight would count in two
// consecutive periods.
db::Params periodoClientes(const QDate& inicio, const QDate& fim)
{
    return {{QStringLiteral("id_empresa"), RecProj.iEmp},
            {QStringLiteral("data_inicio"), QDateTime(inicio, QTime(0, 0))},
            {QStringLiteral("data_fim"), QDateTime(fim.addDays(1), QTime(0, 0))}};
}

// Filled once during static initialisation, so the text stays the same for the whole run and
// anything that varies per call has to arrive as a parameter. It is placed straight after "from",
// and the chart code relies on it providing the sale under the alias v.
const QString kVendasCaixaGrafico = SqlVendasCaixa();

// Holds the only "where" of the chart statements: joins go before it, and further filters go after
// it as " and …". The leading space keeps it apart from whatever text precedes it.
const QString kCondicaoGrafico =
    QStringLiteral(" where v.sit_001 = 1 and v.ven_004 >= :data_inicio and v.ven_004 < :data_fim");

// A null ven_024 matches none of the letters and so also comes out as 'Outro'.
const QString kTipoVendaHistorico = QStringLiteral(
    "case v.ven_024 when 'M' then 'Mesa' when 'B' then 'Balcão' when 'C' then 'Comanda'"
    " when 'D' then 'Delivery' when 'P' then 'PDV' else 'Outro' end");

// Builds the text shared by the history list, its totals and its items, so the three select the
// same sales. The joins to clientes and usuarios are left joins: a sale without a customer or a
// seller stays in the list, and the customer's name then falls back to the one stored on the sale.
// SqlItensHistorico also depends on ven_001 and emp_001 being selected here.
QString sqlHistoricoVendas(const FiltroHistoricoVendas& f)
{
    QString sql = QStringLiteral(
                      "select v.ven_001, v.emp_001, v.ven_029 as nro_venda, coalesce(cl.cli_002, v.nome_cliente) as nome_cliente,\n"
                      "       cl.cli_012 as telefone1, cl.cli_013 as telefone2, uc.usu_002 as nome_usuario,\n"
                      "       ") +
        kTipoVendaHistorico +
        QStringLiteral(
            " as tipo_venda, v.ven_004 as data_venda, v.ven_009 as total_venda,\n"
            "       coalesce(v.ven_007, 0) as desconto, coalesce(v.ven_008, 0) as acrescimo, v.sit_001,\n"
            "       fn_situacoes(v.sit_001) as desc_status, uv.usu_002 as nome_vendedor\n"
            "  from venda v\n"
            "  left join clientes cl on cl.cli_001 = v.cli_001 and cl.emp_001 = v.emp_001\n"
            "  left join usuarios uc on uc.usu_001 = v.usu_001_1\n"
            "  left join usuarios uv on uv.usu_001 = v.id_vendedor\n"
            " where v.emp_001 = :id_empresa and v.ven_004 >= :data_inicio and v.ven_004 < :data_fim\n");
    // A placeholder is added only when its filter is set, and parametrosHistorico binds it under
    // the same test. The two functions must change together, or the statement and its parameters
    // no longer match.
    if (!f.tipoVenda.isEmpty())
        sql += QStringLiteral("   and v.ven_024 = :tipo_venda\n");
    if (f.cliente > 0)
        sql += QStringLiteral("   and v.cli_001 = :id_cliente\n");
    // Todas is a fixed list of states too, not the absence of a filter: a sale in a state outside
    // 1, 8, 21 and 6 appears under none of the three choices. Todas is the union of the other two,
    // so a state added to one of them belongs in it as well.
    switch (f.situacao) {
    case SituacaoHistorico::EmAberto: sql += QStringLiteral("   and v.sit_001 in (8, 21, 6)\n"); break;
    case SituacaoHistorico::Encerradas: sql += QStringLiteral("   and v.sit_001 in (1)\n"); break;
    case SituacaoHistorico::Todas: sql += QStringLiteral("   and v.sit_001 in (1, 8, 21, 6)\n"); break;
    }
    // Wraps the per-sale rows and adds them up by name, telephones and state, so one customer with
    // open and closed sales gets a row for each state. Sales without a customer record are grouped
    // by the name stored on them. In "order by total_venda" PostgreSQL takes the output column
    // first, so the rows are sorted by the sum, smallest first.
    if (f.tipo == TipoHistorico::Somatoria)
        return QStringLiteral(
                   "select q.nome_cliente, q.telefone1, q.telefone2, q.sit_001, q.desc_status,\n"
                   "       sum(q.total_venda) as total_venda, sum(q.desconto) as desconto, sum(q.acrescimo) as acrescimo\n"
                   "  from (") +
            sql +
            QStringLiteral(") q\n group by q.nome_cliente, q.telefone1, q.telefone2, q.sit_001, q.desc_status\n"
                           " order by total_venda, q.nome_cliente");
    // ven_001 settles the order of sales with the same date and time, so the list comes out the
    // same on each run.
    return sql + QStringLiteral(" order by v.ven_004, v.ven_001");
}

// Mirrors the optional clauses of sqlHistoricoVendas. The state needs no parameter because its
// numbers are written into the text.
db::Params parametrosHistorico(const FiltroHistoricoVendas& f)
{
    db::Params p = periodoClientes(f.inicio, f.fim);
    if (!f.tipoVenda.isEmpty())
        p.set(QStringLiteral("tipo_venda"), f.tipoVenda);
    if (f.cliente > 0)
        p.set(QStringLiteral("id_cliente"), f.cliente);
    return p;
}

// Returns the column of the "grupos" step that SqlABCProdutos measures by. The name is pasted into
// the SQL as text, so it must stay equal to an alias there. Quantidade leaves the switch and
// shares the final return, which also serves a value outside the enum; TextoAnaliseABC falls back
// in the same way, so the printed label agrees with the measure.
QString medidaABC(AnaliseABC analise)
{
    switch (analise) {
    case AnaliseABC::Lucro: return QStringLiteral("total_lucro");
    case AnaliseABC::ValorVenda: return QStringLiteral("total_valorvenda");
    case AnaliseABC::Quantidade: break;
    }
    return QStringLiteral("total_quantidade");
}

}  // namespace

// Assembles one statement per chart from shared pieces: the sales source, optional joins, the
// period condition, the optional type filter, then grouping and order. Whatever the chart, the
// value column is called qtdevenda and the label descricao, even when the value is money or
// profit, so the reader needs no case per chart.
ConsultaSql SqlGraficoVendas(GraficoVendas grafico, const FiltroGraficoVendas& f)
{
    const QString tipo = f.tipoVenda.isEmpty() ? QString() : QStringLiteral(" and v.ven_024 = :tipo_venda");
    // These are inner joins, so a sale with no item in an accepted state adds nothing to the
    // product charts. The item state is tested inside the join, which leaves the single "where" to
    // kCondicaoGrafico.
    const QString itens = QStringLiteral(
        "  join vendaitem vi on vi.ven_001 = v.ven_001 and vi.emp_001 = v.emp_001 and vi.sit_001 not in (0, 1, 2, 3)\n"
        "  join materiais mat on mat.mat_001 = vi.mat_001 and mat.emp_001 = vi.emp_001\n");
    QString sql;
    switch (grafico) {
    // Both charts share one statement and differ only in the sort direction. MenosVendidos ranks
    // products that sold at least once in the period, since the rows start from sales; a product
    // with no sale is not listed. The final mat_004 decides ties, which matters because the limit
    // cuts the list: without it, equal products could swap in and out between runs.
    case GraficoVendas::MaisVendidos:
    case GraficoVendas::MenosVendidos:
        sql = QStringLiteral("select mat.mat_004, left(mat.mat_003, 25) as descricao, sum(") +
              (f.porValor ? QStringLiteral("vi.ite_005") : QStringLiteral("vi.ite_002")) +
              QStringLiteral(") as qtdevenda\n  from ") + kVendasCaixaGrafico + itens + kCondicaoGrafico + tipo +
              QStringLiteral("\n group by mat.mat_004, mat.mat_003\n order by qtdevenda ") +
              (grafico == GraficoVendas::MaisVendidos ? QStringLiteral("desc") : QStringLiteral("asc")) +
              QStringLiteral(", mat.mat_004");
        break;
    // Counts sales, or adds up their totals with porValor. The inner join to clientes leaves out
    // sales that have no customer record, and the code in front of the name keeps apart customers
    // whose names are equal in the first 20 characters.
    case GraficoVendas::ClientesFrequentes:
        sql = QStringLiteral("select cl.cli_001 || ' ' || left(cl.cli_002, 20) as descricao, ") +
              (f.porValor ? QStringLiteral("sum(v.ven_009)") : QStringLiteral("count(*)")) +
              QStringLiteral(" as qtdevenda\n  from ") + kVendasCaixaGrafico +
              QStringLiteral("  join clientes cl on cl.cli_001 = v.cli_001 and cl.emp_001 = v.emp_001\n") +
              kCondicaoGrafico + tipo +
              QStringLiteral("\n group by cl.cli_001, cl.cli_002\n order by qtdevenda desc, cl.cli_001");
        break;
    // Profit is the item total less the product's two cost fields times the quantity, a null cost
    // counting as zero: an item of 2 units totalling 30 with costs 8 and 2 gives 30 - (8 + 2) * 2
    // = 10. The costs are read from the product row, so changing them there also changes the
    // profit shown for past sales. porValor has no effect on this chart.
    case GraficoVendas::Lucro:
        sql = QStringLiteral(
                  "select mat.mat_004, left(mat.mat_003, 25) as descricao,\n"
                  "       sum(vi.ite_005 - (coalesce(mat.mat_012, 0) + coalesce(mat.mat_006, 0)) * vi.ite_002) as qtdevenda\n"
                  "  from ") +
              kVendasCaixaGrafico + itens + kCondicaoGrafico + tipo +
              QStringLiteral("\n group by mat.mat_004, mat.mat_003\n order by qtdevenda desc, mat.mat_004");
        break;
    // Takes only sales with ven_008 above zero and credits each to its id_entregador user, or else
    // to the gar_001 user of the item numbered 1, or else to an empty label. The test ite_001 = 1
    // belongs in the join: in the "where" it would drop sales that have no such item. "group by 1"
    // groups by the resulting name, so the amounts of both kinds of user with one name add up
    // together.
    case GraficoVendas::Taxas:
        sql = QStringLiteral("select coalesce(ue.usu_002, ug.usu_002, '') as descricao, ") +
              (f.porValor ? QStringLiteral("sum(v.ven_008)") : QStringLiteral("count(*)")) +
              QStringLiteral(" as qtdevenda\n  from ") + kVendasCaixaGrafico +
              QStringLiteral(
                  "  left join usuarios ue on ue.usu_001 = v.id_entregador\n"
                  "  left join vendaitem i1 on i1.emp_001 = v.emp_001 and i1.ven_001 = v.ven_001 and i1.ite_001 = 1\n"
                  "  left join usuarios ug on ug.usu_001 = i1.gar_001\n") +
              kCondicaoGrafico + QStringLiteral(" and v.ven_008 > 0") + tipo +
              QStringLiteral("\n group by 1\n order by qtdevenda desc, 1");
        break;
    }
    db::Params p = periodoClientes(f.inicio, f.fim);
    // Bound under the same test that put :tipo_venda into the text above.
    if (!f.tipoVenda.isEmpty())
        p.set(QStringLiteral("tipo_venda"), f.tipoVenda);
    // PostgreSQL rejects a negative limit, so anything below 1 becomes 0, which returns no rows
    // rather than all of them.
    p.set(QStringLiteral("limite"), f.limite > 0 ? f.limite : 0);
    return {sql + QStringLiteral("\n limit :limite"), p};
}

db::Result ConsultaGraficoVendas(GraficoVendas grafico, const FiltroGraficoVendas& filtro)
{
    return ConsultaRelatorio(db::mainConnection(), SqlGraficoVendas(grafico, filtro));
}

ConsultaSql SqlHistoricoVendas(const FiltroHistoricoVendas& f) { return {sqlHistoricoVendas(f), parametrosHistorico(f)}; }

// Adds up whatever SqlHistoricoVendas would list. This works for both shapes of that statement
// because each one exposes total_venda, desconto and acrescimo, and summing the grouped rows gives
// the same figures as summing the sales. The coalesce turns the null of a sum over no rows into 0,
// so an empty period still returns one row of zeros.
ConsultaSql SqlTotaisHistoricoVendas(const FiltroHistoricoVendas& f)
{
    return {QStringLiteral("select coalesce(sum(total_venda), 0) as total, coalesce(sum(desconto), 0) as total_desconto,"
                           " coalesce(sum(acrescimo), 0) as total_acrescimo from (") +
                sqlHistoricoVendas(f) + QStringLiteral(") soma"),
            parametrosHistorico(f)};
}

// Joins the items to the history statement itself, so they follow the same period, type, customer
// and state filters as the sales. With flag_exibe_itens false the statement still runs and returns
// its columns with no rows, which lets callers treat both cases alike. A venda of 0 means the
// items of all the selected sales.
ConsultaSql SqlItensHistorico(const FiltroHistoricoVendas& f, bool flag_exibe_itens, int venda)
{
    FiltroHistoricoVendas vendas = f;
    // The grouped Somatoria text has no ven_001 or emp_001 to join on, so the per-sale form is
    // forced on a copy of the filter.
    vendas.tipo = TipoHistorico::Resumido;
    db::Params p = parametrosHistorico(vendas);
    p.set(QStringLiteral("flag_exibe_itens"), flag_exibe_itens);
    p.set(QStringLiteral("id_venda"), venda);
    // A sized item gets the company's own wording for its size in brackets after the name, or the
    // bare size code when no wording is found. percent_desconto is taken on the gross value,
    // quantity times unit price plus surcharge: 2 units at 10 with a discount of 5 give 5 / 20 *
    // 100 = 25, and a gross of zero gives 0 instead of a division error. The casts give the
    // parameters a definite type where the context alone might not.
    return {
        QStringLiteral(
            "select vi.ven_001, vi.ite_001, vi.ite_002 as quantidade, vi.ite_003 as valor_unitario, mat.mat_004 as codigo,\n"
            "       case when vi.b_venda_tamanho and vi.tamanho is not null\n"
            "            then mat.mat_003 || ' (' || coalesce(case vi.tamanho when 'P' then dt.tamanho_p\n"
            "                 when 'M' then dt.tamanho_m when 'G' then dt.tamanho_g when 'GG' then dt.tamanho_gg\n"
            "                 when 'E' then dt.tamanho_extra end, vi.tamanho) || ')'\n"
            "            else mat.mat_003 end as descricao,\n"
            "       vi.ite_006 as observacao, vi.data_hora_lancamento, fn_situacoes(vi.sit_001) as desc_status,\n"
            "       vi.desconto, coalesce(vi.acrescimo, 0) as acrescimo, vi.ite_005 as total, vi.numero_pedido,\n"
            "       vi.mat_001, vi.item_fracionado, ug.usu_002 as nome_garcom, vi.sit_001,\n"
            "       case when vi.ite_002 * vi.ite_003 + coalesce(vi.acrescimo, 0) <> 0\n"
            "            then vi.desconto / (vi.ite_002 * vi.ite_003 + coalesce(vi.acrescimo, 0)) * 100 else 0 end\n"
            "         as percent_desconto,\n"
            "       case when vi.item_fracionado is not null then 'S' else 'N' end as fracionado\n"
            "  from vendaitem vi\n"
            "  join (") +
            sqlHistoricoVendas(vendas) +
            QStringLiteral(
                ") h on h.ven_001 = vi.ven_001 and h.emp_001 = vi.emp_001\n"
                "  join materiais mat on mat.mat_001 = vi.mat_001 and mat.emp_001 = vi.emp_001\n"
                "  left join desc_tamanho_material dt on dt.id_empresa = vi.emp_001\n"
                "  left join usuarios ug on ug.usu_001 = vi.gar_001\n"
                " where vi.sit_001 in (1, 4) and cast(:flag_exibe_itens as boolean)\n"
                "   and (cast(:id_venda as integer) = 0 or vi.ven_001 = cast(:id_venda as integer))\n"
                " order by vi.ven_001, vi.ite_001"),
        p};
}


db::Result ConsultaHistoricoVendas(const FiltroHistoricoVendas& f)
{
    return ConsultaRelatorio(db::mainConnection(), SqlHistoricoVendas(f));
}

db::Result TotaisHistoricoVendas(const FiltroHistoricoVendas& f)
{
    return ConsultaRelatorio(db::mainConnection(), SqlTotaisHistoricoVendas(f));
}

db::Result ConsultaItensHistorico(const FiltroHistoricoVendas& f, bool flag_exibe_itens, int venda)
{
    return ConsultaRelatorio(db::mainConnection(), SqlItensHistorico(f, flag_exibe_itens, venda));
}

// Queues the three statements as one read, so the caller receives a complete set or nothing. The
// items are asked for only in the Detalhado form; in the others the itens result arrives empty.
void ConsultaHistoricoVendasAoLado(const FiltroHistoricoVendas& f, QWidget& owner,
                                   std::function<void(std::optional<HistoricoVendas> lido)> aoLer)
{
    // The results come back in the order of this list, and the indexes 0, 1 and 2 below depend on
    // it. The callback is moved into the lambda because it is called after this function has
    // returned.
    ConsultaRelatorioAoLado(
        {SqlHistoricoVendas(f), SqlItensHistorico(f, f.tipo == TipoHistorico::Detalhado), SqlTotaisHistoricoVendas(f)},
        owner, [aoLer = std::move(aoLer)](std::optional<std::vector<db::Result>> lidos) {
            std::optional<HistoricoVendas> lido;
            if (lidos)
                lido = HistoricoVendas{std::move((*lidos)[0]), std::move((*lidos)[1]), std::move((*lidos)[2])};
            aoLer(std::move(lido));
        });
}

PeriodoDatas PeriodoHoje(const QDate& hoje) { return {hoje, hoje}; }
PeriodoDatas PeriodoOntem(const QDate& hoje) { return {hoje.addDays(-1), hoje.addDays(-1)}; }
// Returns the whole calendar month, including days after hoje: 10 February 2024 gives 1 to 29
// February. Stepping one month on and one day back from the first finds the last day without a
// table of month lengths.
PeriodoDatas PeriodoMesAtual(const QDate& hoje)
{
    const QDate primeiro(hoje.year(), hoje.month(), 1);
    return {primeiro, primeiro.addMonths(1).addDays(-1)};
}
PeriodoDatas PeriodoMesAnterior(const QDate& hoje)
{
    // Goes to the first of the month before stepping back, so the day of hoje plays no part: 31
    // March becomes 1 March and then 1 February. January correctly leads to December of the year
    // before.
    const QDate primeiro = QDate(hoje.year(), hoje.month(), 1).addMonths(-1);
    return {primeiro, primeiro.addMonths(1).addDays(-1)};
}

// Lays the sales out as a list and, when items are given, adds a nested band that prints each
// sale's items beneath it. The rows of vendas must be those the items were read for, since the two
// are matched by ven_001. The Somatoria rows have no such column, so that form has to come with an
// empty itens.
report::Document DocumentoHistoricoVendas(const FiltroHistoricoVendas& f, const db::Result& vendas,
                                          const db::Result& itens)
{
    DesenhoLista d;
    d.titulo = f.tipo == TipoHistorico::Somatoria ? QStringLiteral("SOMATÓRIA DE VENDAS POR CLIENTE")
                                                  : QStringLiteral("HISTÓRICO DE VENDAS");
    d.linhas << QStringLiteral("PERÍODO: ") + PeriodoRelatorio(f.inicio, f.fim);
    if (f.tipo == TipoHistorico::Somatoria)
        d.colunas = {{QStringLiteral("CLIENTE"), QStringLiteral("nome_cliente"), 34},
                     {QStringLiteral("TELEFONE"), QStringLiteral("telefone1"), 16},
                     {QStringLiteral("SITUAÇÃO"), QStringLiteral("desc_status"), 14},
                     {QStringLiteral("DESCONTO"), QStringLiteral("desconto"), 12, FC::Valor, true},
                     {QStringLiteral("ACRÉSCIMO"), QStringLiteral("acrescimo"), 12, FC::Valor, true},
                     {QStringLiteral("TOTAL"), QStringLiteral("total_venda"), 14, FC::Valor, true}};
    else
        d.colunas = {{QStringLiteral("Nº VENDA"), QStringLiteral("nro_venda"), 9, FC::Inteiro},
                     {QStringLiteral("DATA"), QStringLiteral("data_venda"), 18, FC::DataHora},
                     {QStringLiteral("CLIENTE"), QStringLiteral("nome_cliente"), 24},
                     {QStringLiteral("TIPO"), QStringLiteral("tipo_venda"), 9},
                     {QStringLiteral("SITUAÇÃO"), QStringLiteral("desc_status"), 13},
                     {QStringLiteral("DESCONTO"), QStringLiteral("desconto"), 10, FC::Valor, true},
                     {QStringLiteral("ACRÉSCIMO"), QStringLiteral("acrescimo"), 10, FC::Valor, true},
                     {QStringLiteral("TOTAL"), QStringLiteral("total_venda"), 12, FC::Valor, true}};
    report::Document doc = DocumentoLista(d, vendas);
    // Besides ending the forms without items, this protects the front() call below, which needs at
    // least one detail band.
    if (itens.rowCount() == 0 || doc.details().empty())
        return doc;

    // "Detalhado": each sale's items under it.
    const auto dadosItens = std::make_shared<const db::Result>(itens);
    const int vVenda = vendas.columnIndex(QStringLiteral("ven_001"));
    const int iVenda = itens.columnIndex(QStringLiteral("ven_001"));
    // The items of each sale by one pass over them: a year of sales has hundreds of thousands.
    QHash<QString, std::vector<int>> porVenda;
    for (int i = 0; i < itens.rowCount(); ++i)
        porVenda[itens.text(i, iVenda)].push_back(i);
    // Turns the map into a list indexed by the row number of the sale, which is what the report
    // passes as masterRow. A sale without items gets an empty list, and so a count of zero and no
    // nested rows. For example, if items 0, 1 and 4 belong to the sale in row 2, entry 2 holds {0,
    // 1, 4}.
    auto linhasDaVenda = std::make_shared<std::vector<std::vector<int>>>(size_t(vendas.rowCount()));
    for (int v = 0; v < vendas.rowCount(); ++v)
        (*linhasDaVenda)[size_t(v)] = porVenda.value(vendas.text(v, vVenda));
    const double largura = doc.contentWidth();
    report::DetailBand& sub = doc.details().front()->addSubDetail(
        4, [linhasDaVenda](const report::Context& c) { return int((*linhasDaVenda)[size_t(c.masterRow)].size()); });
    // Positions are fixed, while the width is cut to what remains of the page: on content 150 wide
    // the last column, starting at 142, gets 8 instead of 20.
    const struct {
        const char* campo;
        double x, w;
        FormatoLista formato;
    } colunas[] = {{"quantidade", 10, 14, FC::Quantidade}, {"codigo", 26, 20, FC::Texto},
                   {"descricao", 48, 70, FC::Texto},       {"valor_unitario", 120, 20, FC::Valor},
                   {"total", 142, 20, FC::Valor}};
    for (const auto& col : colunas) {
        // The index is looked up once per column rather than once per printed cell. It and the
        // format are copied into the lambda because colunas is local and gone by the time the text
        // is drawn.
        const int indice = itens.columnIndex(QLatin1String(col.campo));
        const FormatoLista formato = col.formato;
        sub.text(QRectF(col.x, 0, std::min(col.w, largura - col.x), 4),
                 [dadosItens, linhasDaVenda, indice, formato](const report::Context& c) {
                     // c.row counts within the current sale, so it is first translated into the
                     // row of the full item result.
                     const int linha = (*linhasDaVenda)[size_t(c.masterRow)][size_t(c.row)];
                     return TextoLista(*dadosItens, linha, indice, formato);
                 })
            .font(report::font(7))
            .align((formato == FC::Texto ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter)
            .shrinkToFit(5);
    }
    return doc;
}

// Uses its own parameter names, DTINI and DTFIM, for the same half-open period, so periodoClientes
// cannot serve it. Any movement type other than 'E', null included, is labelled as a debit. The
// sort uses the stored type code, not the label, because the column is qualified with m. The
// balance and credit limit come from the customer row, so they repeat on each movement and are
// today's values, not those at the movement's date.
ConsultaSql SqlMovimentoContaCliente(const QDate& inicio, const QDate& fim, int cliente)
{
    db::Params p{{QStringLiteral("id_empresa"), RecProj.iEmp},
                 {QStringLiteral("DTINI"), QDateTime(inicio, QTime(0, 0))},
                 {QStringLiteral("DTFIM"), QDateTime(fim.addDays(1), QTime(0, 0))}};
    QString sql = QStringLiteral(
        "select m.id_cliente, cl.cli_002 as nome_cliente, m.data, cl.saldo_atual, cl.limite_credito,\n"
        "       case m.tipo_movimento when 'E' then 'Crédito' else 'Débito' end as tipo_movimento, m.valor,\n"
        "       m.id_venda, m.observacao, u.usu_002 as responsavel, m.lancamento_manual\n"
        "  from movimentocontacliente m\n"
        "  join clientes cl on cl.cli_001 = m.id_cliente and cl.emp_001 = m.id_empresa\n"
        "  left join usuarios u on u.usu_001 = m.id_usuario\n"
        " where m.id_empresa = :id_empresa and m.lancamento_manual and m.data >= :DTINI and m.data < :DTFIM");
    if (cliente > 0) {
        sql += QStringLiteral(" and m.id_cliente = :id_cliente");
        p.set(QStringLiteral("id_cliente"), cliente);
    }
    return {sql + QStringLiteral("\n order by m.id_cliente, m.tipo_movimento, m.data"), p};
}

db::Result ConsultaMovimentoContaCliente(const QDate& inicio, const QDate& fim, int cliente)
{
    return ConsultaRelatorio(db::mainConnection(), SqlMovimentoContaCliente(inicio, fim, cliente));
}

DesenhoLista DesenhoMovimentoContaCliente(const QDate& inicio, const QDate& fim)
{
    DesenhoLista d;
    d.titulo = QStringLiteral("MOVIMENTO DE CONTA CLIENTE");
    d.linhas << QStringLiteral("PERÍODO: ") + PeriodoRelatorio(inicio, fim);
    d.colunas = {{QStringLiteral("CLIENTE"), QStringLiteral("nome_cliente"), 26},
                 {QStringLiteral("DATA"), QStringLiteral("data"), 18, FC::DataHora},
                 {QStringLiteral("TIPO"), QStringLiteral("tipo_movimento"), 9},
                 {QStringLiteral("VALOR"), QStringLiteral("valor"), 11, FC::Valor},
                 {QStringLiteral("VENDA"), QStringLiteral("id_venda"), 8, FC::Inteiro},
                 {QStringLiteral("OBSERVAÇÃO"), QStringLiteral("observacao"), 22},
                 {QStringLiteral("RESPONSÁVEL"), QStringLiteral("responsavel"), 13},
                 {QStringLiteral("SALDO"), QStringLiteral("saldo_atual"), 11, FC::Valor}};
    return d;
}

// Month 3 reads nomes[2], "Março". The text is decoded as UTF-8 because of the ç, and a number
// outside 1 to 12 gives an empty string instead of reading past the table.
QString NomeMes(int mes)
{
    static const char* const nomes[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                                        "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
    return mes >= 1 && mes <= 12 ? QString::fromUtf8(nomes[mes - 1]) : QString();
}

// A customer without a birth date yields a null month and is filtered out, and a mes outside 1 to
// 12 simply finds nobody. ultima_venda comes from a subquery over the customer's sales of any date
// and state; it is null for a customer who never bought, who is still listed.
ConsultaSql SqlAniversariantes(int mes)
{
    return {
        QStringLiteral(
            "select cl.cli_001 as codigo, cl.cli_002 as nome, cl.cli_012 as telefone1, cl.cli_013 as telefone2,\n"
            "       cl.celular1, cl.data_nascimento, extract(day from cl.data_nascimento)::int as dia,\n"
            "       left(cl.observacao, 200) as observacao, cl.email,\n"
            "       (select max(v.ven_004) from venda v where v.cli_001 = cl.cli_001 and v.emp_001 = cl.emp_001)\n"
            "         as ultima_venda\n"
            "  from clientes cl\n"
            " where cl.emp_001 = :id_empresa and extract(month from cl.data_nascimento) = :mes\n"
            " order by extract(day from cl.data_nascimento), cl.cli_002"),
        {{QStringLiteral("id_empresa"), RecProj.iEmp}, {QStringLiteral("mes"), mes}}};
}

db::Result ConsultaAniversariantes(int mes) { return ConsultaRelatorio(db::mainConnection(), SqlAniversariantes(mes)); }

DesenhoLista DesenhoAniversariantes(int mes)
{
    DesenhoLista d;
    d.titulo = QStringLiteral("RELATÓRIO DE ANIVERSARIANTES");
    d.linhas << QStringLiteral("MÊS: ") + NomeMes(mes).toUpper();
    d.colunas = {{QStringLiteral("DIA"), QStringLiteral("dia"), 6, FC::Inteiro},
                 {QStringLiteral("CÓDIGO"), QStringLiteral("codigo"), 8, FC::Inteiro},
                 {QStringLiteral("NOME"), QStringLiteral("nome"), 30},
                 {QStringLiteral("TELEFONE"), QStringLiteral("telefone1"), 14},
                 {QStringLiteral("CELULAR"), QStringLiteral("celular1"), 14},
                 {QStringLiteral("NASCIMENTO"), QStringLiteral("data_nascimento"), 12, FC::Data},
                 {QStringLiteral("E-MAIL"), QStringLiteral("email"), 20},
                 {QStringLiteral("ÚLTIMA VENDA"), QStringLiteral("ultima_venda"), 13, FC::Data}};
    return d;
}

QString TextoAnaliseABC(AnaliseABC analise)
{
    switch (analise) {
    case AnaliseABC::Lucro: return QStringLiteral("Lucro");
    case AnaliseABC::ValorVenda: return QStringLiteral("Valor de venda");
    case AnaliseABC::Quantidade: break;
    }
    return QStringLiteral("Quantidade");
}

// Works in steps: sales per product, then names and costs, then one row per product or category,
// then the percentages. Items with a unit price of zero or less are left out. In PostgreSQL a sum
// over int8 is numeric, so dividing by 1000 keeps the decimals: 1.250 becomes 1250 and returns as
// 1.250. With a narrower integer cast the sum would be a bigint and the division would lose them.
QString SqlABCProdutos(AnaliseABC analise, AgrupamentoABC grupo)
{
    // The sale items are summed per product key alone, and only the few rows that come out
    // are joined to their names: no sort or hash on text over every item of the period.
    // A product's cost is one figure, so the cost of its quantity sums to cost × Σ quantity.
    // The items' quantities and totals are summed as whole thousandths and ten-thousandths
    // (their columns' scales, so exactly) and given those scales back: a bigint sum keeps a
    // year's products in memory where a numeric sum's larger state spills them to disk.
    // Cancelled items are not sales, in a closed sale either.
    const QString produtos = QStringLiteral(
        "with vendidos as (\n"
        "  select vi.mat_001, (sum((vi.ite_002 * 1000)::int8) / 1000)::numeric(30, 3) as quantidade,\n"
        "         (sum((vi.ite_005 * 10000)::int8) / 10000)::numeric(30, 4) as valor\n"
        "    from vendaitem vi\n"
        "    join venda v on v.ven_001 = vi.ven_001 and v.emp_001 = vi.emp_001\n"
        "   where v.emp_001 = :id_empresa and v.sit_001 = 1 and vi.ite_003 > 0 and vi.sit_001 <> 2\n"
        "     and v.ven_004 >= :data_inicio and v.ven_004 < :data_fim\n"
        "   group by vi.mat_001),\n"
        "produtos as (\n"
        "  select mat.mat_001, mat.mat_003, mat.mat_004, cat.cat_001, cat.cat_002, s.quantidade, s.valor,\n"
        "         (coalesce(mat.mat_012, 0) + coalesce(mat.mat_006, 0)) * s.quantidade as custo\n"
        "    from vendidos s\n"
        "    join materiais mat on mat.mat_001 = s.mat_001 and mat.emp_001 = :id_empresa\n"
        "    left join categoria cat on cat.cat_001 = mat.cat_001 and cat.emp_001 = mat.emp_001),\n");
    // Both branches must give "grupos" the same columns, since the final select and the layout
    // read either one. Products without a category share a null cat_001 and form a single group,
    // which the left join keeps, with no description.
    const QString grupos =
        grupo == AgrupamentoABC::Categoria
            ? QStringLiteral(
                  "somas as (\n"
                  "  select p.cat_001, sum(p.quantidade) as quantidade, sum(p.valor) as valor, sum(p.custo) as custo\n"
                  "    from produtos p\n"
                  "   group by p.cat_001),\n"
                  "grupos as (\n"
                  "  select s.cat_001 as id_material, cat.cat_002 as descricao, s.cat_001::text as cod_ref,\n"
                  "         s.cat_001 as id_categoria, cat.cat_002 as descricao_categoria,\n"
                  "         s.quantidade as total_quantidade, s.valor as total_valorvenda, s.custo as total_custo,\n"
                  "         s.valor - s.custo as total_lucro\n"
                  "    from somas s\n"
                  "    left join categoria cat on cat.cat_001 = s.cat_001 and cat.emp_001 = :id_empresa)\n")
            : QStringLiteral(
                  "grupos as (\n"
                  "  select p.mat_001 as id_material, p.mat_003 as descricao, p.mat_004 as cod_ref,\n"
                  "         p.cat_001 as id_categoria, p.cat_002 as descricao_categoria,\n"
                  "         p.quantidade as total_quantidade, p.valor as total_valorvenda, p.custo as total_custo,\n"
                  "         p.valor - p.custo as total_lucro\n"
                  "    from produtos p)\n");
    // The arg call applies to this last literal alone, so a %1 in the earlier pieces would stay
    // unreplaced. percent is the share of the whole and percent_cat the share within the category:
    // a row of 50 in a total of 200 and a category of 80 gives 25 and 62.5. Grouped by category,
    // each partition is a single row, so percent_cat is 100, or 0 when the measure is 0. Negative
    // profits can push a share above 100.
    return produtos + grupos +
        QStringLiteral(
            "select g.*,\n"
            "       case when sum(g.%1) over () = 0 then 0 else g.%1 / sum(g.%1) over () * 100 end as percent,\n"
            "       case when sum(g.%1) over (partition by g.id_categoria) = 0 then 0\n"
            "            else g.%1 / sum(g.%1) over (partition by g.id_categoria) * 100 end as percent_cat\n"
            "  from grupos g\n"
            " order by g.id_categoria, g.descricao")
            .arg(medidaABC(analise));
}

// Supplies the parameters for the text-only overload; the names bound by periodoClientes are the
// ones that text uses.
ConsultaSql SqlABCProdutos(const QDate& inicio, const QDate& fim, AnaliseABC analise, AgrupamentoABC grupo)
{
    return {SqlABCProdutos(analise, grupo), periodoClientes(inicio, fim)};
}

db::Result ConsultaABCProdutos(const QDate& inicio, const QDate& fim, AnaliseABC analise, AgrupamentoABC grupo)
{
    return ConsultaRelatorio(db::mainConnection(), SqlABCProdutos(inicio, fim, analise, grupo));
}

DesenhoLista DesenhoABCProdutos(const QDate& inicio, const QDate& fim, AnaliseABC analise, AgrupamentoABC grupo)
{
    DesenhoLista d;
    d.titulo = grupo == AgrupamentoABC::Categoria ? QStringLiteral("CURVA ABC DE CATEGORIAS")
                                                  : QStringLiteral("CURVA ABC DE PRODUTOS");
    d.linhas << QStringLiteral("PERÍODO: ") + PeriodoRelatorio(inicio, fim)
             << QStringLiteral("ANÁLISE POR: ") + TextoAnaliseABC(analise);
    d.colunas = {{QStringLiteral("CÓDIGO"), QStringLiteral("cod_ref"), 12},
                 {QStringLiteral("DESCRIÇÃO"), QStringLiteral("descricao"), 28},
                 {QStringLiteral("CATEGORIA"), QStringLiteral("descricao_categoria"), 16},
                 {QStringLiteral("QTDE"), QStringLiteral("total_quantidade"), 9, FC::Quantidade, true},
                 {QStringLiteral("VENDA"), QStringLiteral("total_valorvenda"), 11, FC::Valor, true},
                 {QStringLiteral("CUSTO"), QStringLiteral("total_custo"), 11, FC::Valor, true},
                 {QStringLiteral("LUCRO"), QStringLiteral("total_lucro"), 11, FC::Valor, true},
                 {QStringLiteral("%"), QStringLiteral("percent"), 8, FC::Valor},
                 {QStringLiteral("% CAT."), QStringLiteral("percent_cat"), 8, FC::Valor}};
    return d;
}

// The inner sum adds the payments of one form and the outer, windowed sum adds those group totals,
// so the share needs no second query: 300 out of 400 gives 75. The period and the closed state are
// tested on the sale, not on its closing record, as in the product curve.
ConsultaSql SqlABCPagamentos(const QDate& inicio, const QDate& fim)
{
    return {
        QStringLiteral(
            "select f.for_001 as id_forma, f.for_002 as descricao_forma, sum(ei.ite_003) as total_valor,\n"
            "       case when sum(sum(ei.ite_003)) over () = 0 then 0\n"
            "            else sum(ei.ite_003) / sum(sum(ei.ite_003)) over () * 100 end as percent\n"
            "  from encerravendaitem ei\n"
            "  join encerravenda e on e.enc_001 = ei.enc_001 and e.emp_001 = ei.emp_001\n"
            "  join venda v on v.ven_001 = e.ven_001 and v.emp_001 = e.emp_001\n"
            "  join formapgto f on f.for_001 = ei.id_formapgto and f.emp_001 = ei.emp_001\n"
            " where v.emp_001 = :id_empresa and v.sit_001 = 1 and v.ven_004 >= :data_inicio and v.ven_004 < :data_fim\n"
            " group by f.for_001, f.for_002\n"
            " order by total_valor desc, f.for_002"),
        periodoClientes(inicio, fim)};
}

db::Result ConsultaABCPagamentos(const QDate& inicio, const QDate& fim)
{
    return ConsultaRelatorio(db::mainConnection(), SqlABCPagamentos(inicio, fim));
}

DesenhoLista DesenhoABCPagamentos(const QDate& inicio, const QDate& fim)
{
    DesenhoLista d;
    d.titulo = QStringLiteral("CURVA ABC DE FORMAS DE PAGAMENTO");
    d.linhas << QStringLiteral("PERÍODO: ") + PeriodoRelatorio(inicio, fim);
    d.colunas = {{QStringLiteral("CÓDIGO"), QStringLiteral("id_forma"), 10, FC::Inteiro},
                 {QStringLiteral("FORMA DE PAGAMENTO"), QStringLiteral("descricao_forma"), 50},
                 {QStringLiteral("TOTAL"), QStringLiteral("total_valor"), 16, FC::Valor, true},
                 {QStringLiteral("%"), QStringLiteral("percent"), 10, FC::Valor}};
    return d;
}

}  // namespace qvx::backoffice
