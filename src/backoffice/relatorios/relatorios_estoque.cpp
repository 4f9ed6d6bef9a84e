/*
 * Turns a stock report number from 0 to 8 into a printed list or a CSV file. One switch picks the
 * SQL and binds its values, a second picks the columns, and both must stay in step with the name
 * table, since the index is the only link between them. A run prepares the statement on the
 * calling thread, hands text and values to a background read, and goes on in its callback: no rows
 * ends in a message, otherwise a file is chosen and written or pages are laid out and previewed.
 * Each ending of a started run goes through one notifier, so the caller hears whether something
 * was shown or written. Placeholders are put in the SQL and bound in separate functions under
 * matching conditions, which have to change together.
 */
#include "backoffice/relatorios/relatorios_estoque.h"

#include <QDateTime>
#include <stdexcept>

#include "backoffice/relatorios/consulta_relatorio.h"
#include "backoffice/relatorios/geracao_relatorio.h"
#include "backoffice/relatorios/relatorios_vendas.h"
#include "backoffice/relatorios/saida_relatorio.h"
#include "platform/prompt.h"
#include "platform/report/report_job.h"
#include "shell/exportacao/dialogo_salvar.h"
#include "shell/rec_proj.h"

namespace qvx::backoffice {
namespace {

using FE = FormatoLista;

// The position is the report number used by the switches below, so a name can't be moved or
// inserted without renumbering the cases. The texts are UTF-8 bytes, decoded in
// NomeRelatorioEstoque.
const char* const kNomesEstoque[kQuantidadeRelatoriosEstoque] = {
    "Estoque atual",
    "Movimento de estoque",
    "Movimento de estoque detalhado",
    "Estoque ingredientes (composição)",
    "Relatório de produtos com informações fiscais",
    "Estoque resumido",
    "Estoque minimo",
    "Relatório notas de entrada",
    "Relatório contagem estoque",
};

// The product's stock in its own sector.
const QString kEstoqueSetorProprio = QStringLiteral(
    "  left join setor_estoque_material stp on stp.id_material = mat.mat_001 and stp.id_empresa = mat.emp_001\n"
    "                                      and stp.id_setor = mat.id_setor\n");

// Expects a table aliased `mat` earlier in the statement. The left joins keep a product that has
// no category or unit. It must stay defined above the constants that concatenate it, because they
// are built in order of definition when the program starts.
const QString kCategoriaUnidade = QStringLiteral(
    "  left join categoria cat on cat.cat_001 = mat.cat_001 and cat.emp_001 = mat.emp_001\n"
    "  left join unidades uni on uni.uni_001 = mat.uni_001 and uni.emp_001 = mat.emp_001\n");

// Gives one row for each sector in which a product has a stock record, so a product held in two
// sectors is listed twice. A product with no record still gets one row, with quantity 0.00 and no
// sector.
QString sqlEstoqueAtual(bool categoria)
{
    // The sort goes by position: 5 is uni_003 and 2 is codigo. A column added before either one
    // changes the order of the report without any error. `true` stands in for the category test so
    // that the preceding `and` stays valid.
    return QStringLiteral(
               "select mat.mat_001 as id_produto, mat.mat_004 as codigo, mat.mat_003 as descricao, cat.cat_002,\n"
               "       uni.uni_003, coalesce(stm.quantidade, 0.00) as quantidade, mat.mat_015 as estoque_maximo,\n"
               "       mat.mat_014 as estoque_minimo, se.descricao as descricao_setor\n"
               "  from materiais mat\n") +
        kCategoriaUnidade +
        QStringLiteral(
               "  left join setor_estoque_material stm on stm.id_material = mat.mat_001 and stm.id_empresa = mat.emp_001\n"
               "  left join setor_estoque se on se.id_setor = stm.id_setor and se.id_empresa = stm.id_empresa\n"
               " where mat.emp_001 = :id_empresa and ") +
        (categoria ? QStringLiteral("cat.cat_001 = :categoria") : QStringLiteral("true")) +
        QStringLiteral("\n order by 5, 2, se.descricao");
}

// Serves reports 1 and 2 from one body. The supplier and type tests are added only when the filter
// has them, and PreparaRelatorioEstoque repeats the same conditions when it binds the values.
QString sqlMovimentos(const FiltroRelatorioEstoque& f, bool detalhado)
{
    // A movement type other than 'S' is shown as 'Entrada'. A movement without a sale has a null
    // ven_024 and falls to the empty text, as does a sale type not listed here.
    QString sql = QStringLiteral(
        "select me.data, me.id_material as id_produto, mat.mat_004 as codigo, mat.mat_003 as descricao,\n"
        "       cat.cat_002 as categoria, case me.tipo_movimento when 'S' then 'Saída' else 'Entrada' end as tipo,\n"
        "       uni.uni_003 as unidade, me.quantidade, left(me.observacao, 200) as observacao,\n"
        "       case v.ven_024 when 'M' then 'Mesa' when 'B' then 'Balcão' when 'C' then 'Comanda'\n"
        "            when 'D' then 'Delivery' else '' end as tipo_venda,\n"
        "       me.id_venda, u.usu_002 as nome_usuario");
    // A zero cost or price on the movement is replaced by the product's own: valor_custo 0 with
    // mat_012 at 7.50 prints 7.50. A null is not equal to zero, so it goes to the else branch and
    // stays null.
    if (detalhado)
        sql += QStringLiteral(
            ",\n       f.nome_fantasia,\n"
            "       case when me.valor_custo = 0.0 then mat.mat_012 else me.valor_custo end as valor_custo,\n"
            "       case when me.valor_venda = 0.0 then mat.mat_008 else me.valor_venda end as valor_venda");
    // The product join is an inner one, so a movement whose product isn't found in the company is
    // left out, while a missing sale or user just leaves its columns empty.
    sql += QStringLiteral(
               "\n  from movimentoestoque me\n"
               "  join materiais mat on mat.mat_001 = me.id_material and mat.emp_001 = me.id_empresa\n") +
        kCategoriaUnidade +
        QStringLiteral(
               "  left join venda v on v.ven_001 = me.id_venda and v.emp_001 = me.id_empresa\n"
               "  left join usuarios u on u.usu_001 = me.id_usuario\n");
    // Only the detailed select reads a column of `f`, so only it needs this join. The supplier
    // filter below tests me.id_fornecedor and works without it.
    if (detalhado)
        sql += QStringLiteral(
            "  left join fornecedor f on f.id_fornecedor = me.id_fornecedor and f.id_empresa = me.id_empresa\n");
    // The upper bound is exclusive and is bound to midnight after the last day, which keeps the
    // movements of that whole day.
    sql += QStringLiteral(" where me.id_empresa = :id_empresa and me.data >= :DTINI and me.data < :DTFIM");
    // Empty means both directions. Leaving the test out also leaves the placeholder out, so no
    // value may be bound for it then.
    if (!f.tipoMovimento.isEmpty())
        sql += QStringLiteral(" and me.tipo_movimento = :tipo_movimento");
    if (f.fornecedor > 0)
        sql += QStringLiteral(" and me.id_fornecedor = :id_fornecedor");
    // Movements with the same time stamp are ordered by id_movimento, which keeps the list stable
    // from one run to the next.
    return sql + QStringLiteral("\n order by me.data, me.id_movimento");
}

// The stock join is limited to the composition's own sector, and that test sits in the join so
// that a composition without stock there still appears, with 0. The sort positions mean unidade
// first, then descricao.
const QString kSqlComposicao = QStringLiteral(
    "select co.id_composicao, co.descricao, uni.uni_003 as unidade, co.valor_custo,\n"
    "       coalesce(sc.quantidade, 0) as quantidade, co.estoque_minimo, se.descricao as descricao_setor\n"
    "  from composicao co\n"
    "  left join unidades uni on uni.uni_001 = co.id_unidade and uni.emp_001 = co.id_empresa\n"
    "  left join setor_estoque_composicao sc on sc.id_composicao = co.id_composicao and sc.id_empresa = co.id_empresa\n"
    "                                       and sc.id_setor = co.id_setor\n"
    "  left join setor_estoque se on se.id_setor = co.id_setor and se.id_empresa = co.id_empresa\n"
    " where co.id_empresa = :id_empresa\n"
    " order by 3, 2");

const QString kSqlEstoqueFiscal = QStringLiteral(
    "select mat.mat_001, mat.emp_001, mat.mat_003 as descricao, mat.cfop_consumidor, mat.cso_codigo, mat.ncm\n"
    "  from materiais mat\n"
    " where mat.sit_001 = 4 and mat.emp_001 = :id_empresa\n"
    " order by mat.mat_003");

// Unlike report 0, this reads the stock of the product's own sector only. Stock held in other
// sectors doesn't enter the quantity, and a product with no record in its own sector shows 0.
const QString kSqlEstoqueResumido = QStringLiteral(
    "select mat.mat_004 as codigo, mat.mat_003 as descricao, mat.mat_008 as valor,\n"
    "       coalesce(stp.quantidade, 0) as quantidade, uni.uni_003 as unidade, cat.cat_002 as categoria,\n"
    "       se.descricao as descricao_setor\n"
    "  from materiais mat\n") + kCategoriaUnidade + kEstoqueSetorProprio + QStringLiteral(
    "  left join setor_estoque se on se.id_setor = mat.id_setor and se.id_empresa = mat.emp_001\n"
    " where mat.sit_001 = 4 and mat.emp_001 = :id_empresa\n"
    " order by mat.mat_004");

// Reads the minimum registered on the product, with 0 where none is set; the stock tables take no
// part in this statement.
const QString kSqlEstoqueMinimo = QStringLiteral(
    "select mat.mat_004 as codigo, mat.mat_003 as descricao, mat.mat_008 as valor, uni.uni_003 as unidade,\n"
    "       cat.cat_002 as categoria, coalesce(mat.mat_014, 0) as estoque_minimo\n"
    "  from materiais mat\n") + kCategoriaUnidade + QStringLiteral(
    " where mat.sit_001 = 4 and mat.emp_001 = :id_empresa\n"
    " order by mat.mat_004");

// Yields one row per invoice item, so the invoice's columns repeat on each of its items. Without a
// supplier filter, `>= 1` still leaves out invoices whose supplier is null or zero.
QString sqlNotasEntrada(bool fornecedor)
{
    // valor_total belongs to the item and valor_total_da_nota to the invoice. Adding up the second
    // over the rows would count it once per item: an invoice of 100 with three items would give
    // 300.
    return QStringLiteral(
               "select n.id_nota_entrada, n.id_empresa, n.id_fornecedor, f.nome_fantasia, n.numero as numero_da_nota,\n"
               "       n.data_emissao, n.cfop, i.id_material as codigo_produto, i.descricao_fornecedor as nome_produto,\n"
               "       i.valor_unitario as preco_de_compra, i.quantidade, i.valor_base_pis_cofins as valor_total,\n"
               "       n.valor_total as valor_total_da_nota\n"
               "  from nota_entrada n\n"
               "  join nota_entrada_item i on i.id_nota_entrada = n.id_nota_entrada and i.id_empresa = n.id_empresa\n"
               "  left join fornecedor f on f.id_fornecedor = n.id_fornecedor and f.id_empresa = n.id_empresa\n"
               " where n.id_empresa = :id_empresa and n.data_emissao >= :data_inicial and n.data_emissao < :data_limite\n"
               "   and ") +
        (fornecedor ? QStringLiteral("n.id_fornecedor = :id_fornecedor") : QStringLiteral("n.id_fornecedor >= 1")) +
        QStringLiteral("\n order by n.data_emissao, n.id_nota_entrada, i.item");
}

// The aliases here become what the CSV is made from, as this report has no column design of its
// own.
const QString kSqlContagem = QStringLiteral(
    "select mat.mat_001 as id_produto, mat.mat_004 as codigo, mat.mat_003 as produto,\n"
    "       coalesce(stp.quantidade, 0) as quantidade, mat.mat_008 as preco_venda, coalesce(mat.mat_012, 0) as preco_custo\n"
    "  from materiais mat\n") + kEstoqueSetorProprio + QStringLiteral(
    " where mat.sit_001 = 4 and mat.emp_001 = :id_empresa\n"
    " order by mat.mat_003");

// Takes the title from the report's name, so a renamed report changes its heading too. QString's
// upper case also handles accented letters: "composição" becomes "COMPOSIÇÃO".
QString tituloEstoque(int indice)
{
    return NomeRelatorioEstoque(indice).toUpper();
}

// The second value of each entry must equal an alias in the SQL of the same report number.
// Renaming an alias there means renaming it here.
QList<ColunaLista> colunasEstoque(int indice)
{
    switch (indice) {
    case 0:
        return {{QStringLiteral("CÓDIGO"), QStringLiteral("codigo"), 14},
                {QStringLiteral("DESCRIÇÃO"), QStringLiteral("descricao"), 34},
                {QStringLiteral("CATEGORIA"), QStringLiteral("cat_002"), 16},
                {QStringLiteral("UN."), QStringLiteral("uni_003"), 6},
                {QStringLiteral("SETOR"), QStringLiteral("descricao_setor"), 16},
                {QStringLiteral("ESTOQUE"), QStringLiteral("quantidade"), 10, FE::Quantidade, true},
                {QStringLiteral("MÍNIMO"), QStringLiteral("estoque_minimo"), 9, FE::Quantidade},
                {QStringLiteral("MÁXIMO"), QStringLiteral("estoque_maximo"), 9, FE::Quantidade}};
    // Both movement reports share the first six columns. The detailed one then takes supplier,
    // cost and price, and the plain one sale type, user and note, although the detailed SQL
    // selects those as well.
    case 1:
    case 2: {
        QList<ColunaLista> c{{QStringLiteral("DATA"), QStringLiteral("data"), 18, FE::DataHora},
                             {QStringLiteral("CÓDIGO"), QStringLiteral("codigo"), 12},
                             {QStringLiteral("DESCRIÇÃO"), QStringLiteral("descricao"), 26},
                             {QStringLiteral("TIPO"), QStringLiteral("tipo"), 9},
                             {QStringLiteral("UN."), QStringLiteral("unidade"), 5},
                             {QStringLiteral("QTDE"), QStringLiteral("quantidade"), 9, FE::Quantidade}};
        if (indice == 2)
            c += {{QStringLiteral("FORNECEDOR"), QStringLiteral("nome_fantasia"), 16},
                  {QStringLiteral("CUSTO"), QStringLiteral("valor_custo"), 10, FE::Valor},
                  {QStringLiteral("VENDA"), QStringLiteral("valor_venda"), 10, FE::Valor}};
        else
            c += {{QStringLiteral("VENDA"), QStringLiteral("tipo_venda"), 9},
                  {QStringLiteral("USUÁRIO"), QStringLiteral("nome_usuario"), 12},
                  {QStringLiteral("OBSERVAÇÃO"), QStringLiteral("observacao"), 20}};
        return c;
    }
    case 3:
        return {{QStringLiteral("CÓDIGO"), QStringLiteral("id_composicao"), 10, FE::Inteiro},
                {QStringLiteral("DESCRIÇÃO"), QStringLiteral("descricao"), 36},
                {QStringLiteral("UN."), QStringLiteral("unidade"), 6},
                {QStringLiteral("CUSTO"), QStringLiteral("valor_custo"), 12, FE::Valor},
                {QStringLiteral("ESTOQUE"), QStringLiteral("quantidade"), 12, FE::Quantidade},
                {QStringLiteral("MÍNIMO"), QStringLiteral("estoque_minimo"), 10, FE::Quantidade},
                {QStringLiteral("SETOR"), QStringLiteral("descricao_setor"), 16}};
    case 4:
        return {{QStringLiteral("CÓDIGO"), QStringLiteral("mat_001"), 10, FE::Inteiro},
                {QStringLiteral("DESCRIÇÃO"), QStringLiteral("descricao"), 44},
                {QStringLiteral("CFOP"), QStringLiteral("cfop_consumidor"), 10},
                {QStringLiteral("CSOSN"), QStringLiteral("cso_codigo"), 10},
                {QStringLiteral("NCM"), QStringLiteral("ncm"), 14}};
    case 5:
        return {{QStringLiteral("CÓDIGO"), QStringLiteral("codigo"), 14},
                {QStringLiteral("DESCRIÇÃO"), QStringLiteral("descricao"), 34},
                {QStringLiteral("CATEGORIA"), QStringLiteral("categoria"), 16},
                {QStringLiteral("UN."), QStringLiteral("unidade"), 6},
                {QStringLiteral("SETOR"), QStringLiteral("descricao_setor"), 14},
                {QStringLiteral("VALOR"), QStringLiteral("valor"), 10, FE::Valor},
                {QStringLiteral("ESTOQUE"), QStringLiteral("quantidade"), 10, FE::Quantidade}};
    case 6:
        return {{QStringLiteral("CÓDIGO"), QStringLiteral("codigo"), 14},
                {QStringLiteral("DESCRIÇÃO"), QStringLiteral("descricao"), 36},
                {QStringLiteral("CATEGORIA"), QStringLiteral("categoria"), 18},
                {QStringLiteral("UN."), QStringLiteral("unidade"), 6},
                {QStringLiteral("VALOR"), QStringLiteral("valor"), 12, FE::Valor},
                {QStringLiteral("EST. MÍNIMO"), QStringLiteral("estoque_minimo"), 12, FE::Quantidade}};
    case 7:
        return {{QStringLiteral("NOTA"), QStringLiteral("numero_da_nota"), 9, FE::Inteiro},
                {QStringLiteral("EMISSÃO"), QStringLiteral("data_emissao"), 11, FE::Data},
                {QStringLiteral("FORNECEDOR"), QStringLiteral("nome_fantasia"), 18},
                {QStringLiteral("PRODUTO"), QStringLiteral("codigo_produto"), 8, FE::Inteiro},
                {QStringLiteral("DESCRIÇÃO"), QStringLiteral("nome_produto"), 24},
                {QStringLiteral("PREÇO"), QStringLiteral("preco_de_compra"), 10, FE::Valor},
                {QStringLiteral("QTDE"), QStringLiteral("quantidade"), 8, FE::Quantidade},
                {QStringLiteral("TOTAL"), QStringLiteral("valor_total"), 11, FE::Valor, true}};
    // Reached by report 8, which ExecutaRelatorioEstoque refuses to print, so it needs no columns.
    default: return {};
    }
}

}  // namespace

// Also acts as the range check for the other functions: a negative index, or 9 and above, throws
// before the table is read.
QString NomeRelatorioEstoque(int indice)
{
    if (indice < 0 || indice >= kQuantidadeRelatoriosEstoque)
        throw std::invalid_argument(QStringLiteral("Relatório %1 não existe.").arg(indice).toStdString());
    return QString::fromUtf8(kNomesEstoque[indice]);
}

// Picks the statement first and binds afterwards, with each value set under the same condition
// that put its placeholder in the text.
void PreparaRelatorioEstoque(int indice, const FiltroRelatorioEstoque& f, db::Query& consulta)
{
    // Called for its exception only. Without it, an unknown index would fall into the default case
    // below and run the stock count.
    NomeRelatorioEstoque(indice);
    QString sql;
    switch (indice) {
    case 0: sql = sqlEstoqueAtual(!f.categoria.isNull()); break;
    case 1:
    case 2: sql = sqlMovimentos(f, indice == 2); break;
    case 3: sql = kSqlComposicao; break;
    case 4: sql = kSqlEstoqueFiscal; break;
    case 5: sql = kSqlEstoqueResumido; break;
    case 6: sql = kSqlEstoqueMinimo; break;
    case 7: sql = sqlNotasEntrada(f.fornecedor > 0); break;
    default: sql = kSqlContagem; break;
    }
    consulta.close();
    consulta.setSql(sql);
    consulta.param(QStringLiteral("id_empresa"), RecProj.iEmp);
    // A category left in the filter is ignored by the other reports, whose SQL has no such
    // placeholder.
    if (indice == 0 && !f.categoria.isNull())
        consulta.param(QStringLiteral("categoria"), f.categoria.toInt());
    if (indice == 1 || indice == 2) {
        consulta.param(QStringLiteral("DTINI"), QDateTime(f.inicio, QTime(0, 0)));
        // With a last day of 31/01 this binds 01/02 at 00:00, so a movement at 23:59 on the 31st
        // is inside and one at midnight is outside.
        consulta.param(QStringLiteral("DTFIM"), QDateTime(f.fim.addDays(1), QTime(0, 0)));
        if (!f.tipoMovimento.isEmpty())
            consulta.param(QStringLiteral("tipo_movimento"), f.tipoMovimento);
    }
    // These bounds go in as plain dates, where the movement reports bind a date with a time. The
    // end is again the day after the last one.
    if (indice == 7) {
        consulta.param(QStringLiteral("data_inicial"), f.inicio);
        consulta.param(QStringLiteral("data_limite"), f.fim.addDays(1));
    }
    // Report 7 swaps its supplier test for a constant one when the filter is 0, so there is
    // nothing to bind in that case.
    if ((indice == 1 || indice == 2 || indice == 7) && f.fornecedor > 0)
        consulta.param(QStringLiteral("id_fornecedor"), f.fornecedor);
}

DesenhoLista DesenhoRelatorioEstoque(int indice, const FiltroRelatorioEstoque& filtro)
{
    DesenhoLista d;
    d.titulo = tituloEstoque(indice);
    // These are the reports whose SQL is limited by date; the others show the present state, and a
    // period on them would mislead.
    if (indice == 1 || indice == 2 || indice == 7)
        d.linhas << QStringLiteral("PERÍODO: ") + PeriodoRelatorio(filtro.inicio, filtro.fim);
    d.colunas = colunasEstoque(indice);
    return d;
}

// Throws std::invalid_argument for an unknown index before any reading starts, and then aoTerminar
// isn't called. `owner` is kept as a pointer by the callbacks, so it has to live until the run
// ends.
void ExecutaRelatorioEstoque(int indice, const FiltroRelatorioEstoque& filtro, bool arquivoExcel, QWidget& owner,
                             std::function<void(bool exibido)> aoTerminar)
{
    // Wraps the optional callback so that the code below can report an end without testing for an
    // empty function. The lambdas below take copies of it, because they run after this function
    // has returned.
    const auto avisa = [aoTerminar = std::move(aoTerminar)](bool exibido) {
        if (aoTerminar)
            aoTerminar(exibido);
    };
    // Decided before the query is prepared, so a refused print costs no read.
    if (indice == 8 && !arquivoExcel) {
        informar(QStringLiteral("Selecione a opção \"Arquivo Excel\"."));
        return avisa(false);
    }
    // Used only to build the statement and its values. It is never opened; the background read
    // gets the two parts instead.
    db::Query consulta;
    PreparaRelatorioEstoque(indice, filtro, consulta);
    // read beside the window, under the progress dialog with its cancel
    const bool iniciado = ConsultaRelatorioAoLado(
        ConsultaSql{consulta.sql(), consulta.params()}, owner,
        [indice, filtro, arquivoExcel, dono = &owner, avisa](std::optional<db::Result> linhas) {
            // An empty optional means that the read gave no result, which differs from a result
            // with no rows. Only the second gets the message below.
            if (!linhas)
                return avisa(false);
            if (linhas->rowCount() == 0) {
                informar(QStringLiteral("Sem dados para os critérios selecionados!"));
                return avisa(false);
            }
            if (arquivoExcel) {
                // The file is asked for after the rows have arrived, so the user never picks a
                // name for a report that turns out empty.
                const auto caminho = exportacao::escolheArquivoSalvar(
                    dono, {QStringLiteral("Arquivo CSV (*.csv)"), QString(), QStringLiteral("CSV")});
                if (!caminho)
                    return avisa(false);
                // The rows are moved out because this is their last use. The writer takes over the
                // notifier, so this path must return without reporting an end itself.
                GravaCsvRelatorio(std::move(*linhas), *caminho, *dono, avisa);
                return;
            }
            GeraPaginasRelatorio(NomeRelatorioEstoque(indice),
                                 DocumentoLista(DesenhoRelatorioEstoque(indice, filtro), *linhas), *dono,
                                 [dono, avisa](report::ReportJob* job) {
                                     // A null job means that no pages were made. The preview is
                                     // called before the notifier, so the caller hears of it after
                                     // that call returns.
                                     if (job)
                                         ExibeRelatorio(*job, {}, dono);
                                     avisa(job != nullptr);
                                 });
        });
    // A read that didn't start is reported here, so the caller still gets its answer.
    if (!iniciado)
        avisa(false);
}

}  // namespace qvx::backoffice
