/*
 * Reads and writes quotes and their lines, and holds the rules for checking and pricing a line. A
 * quote starts as a map in memory from NovoOrcamento and reaches the table through GravaOrcamento;
 * its lines are stored separately, each with its total already worked out. The quote total is then
 * derived from the sum of those line totals, and GravaFechamentoOrcamento stores the closing
 * figures. Rows are addressed by quote number together with company. GravaOrcamento and
 * InsereItemOrcamento work on the connection they are given, while the other reads and the
 * deletions use the main one.
 */
#include "sales/orcamentos/orcamento.h"

#include "platform/rounding.h"
#include "platform/valor_produto.h"
#include "shell/funcao_db.h"
#include "shell/postings/valores_sql.h"

namespace qvx::orcamentos {

using postings::idOuNulo;

namespace {

// The one list behind the insert, the update and the parameters of GravaOrcamento, so a column
// added here enters all three. The two key columns stay out, which keeps the update from changing
// them. Each name must be both a column of orcamento and a key of the quote map.
const QStringList kColunasOrcamento{
    QStringLiteral("id_cliente"),      QStringLiteral("data"),           QStringLiteral("id_usuario"),
    QStringLiteral("valor_total"),     QStringLiteral("valor_desconto"), QStringLiteral("valor_acrescimo"),
    QStringLiteral("observacao"),      QStringLiteral("nome_retirada"),  QStringLiteral("id_situacao"),
    QStringLiteral("parcelas"),        QStringLiteral("id_formapgto"),   QStringLiteral("data_validade"),
    QStringLiteral("status_ifood"),    QStringLiteral("tipo_fechamento")};

db::Params chaveOrcamento(int idOrcamento, int idEmpresa)
{
    return {{QStringLiteral("id_orcamento"), idOrcamento}, {QStringLiteral("id_empresa"), idEmpresa}};
}

QString sqlInsereOrcamento()
{
    // Joining with ", :" turns the column names into placeholders: id_cliente, data becomes
    // :id_cliente, :data. The first colon comes from the literal before the join.
    return QStringLiteral("insert into orcamento (id_orcamento, id_empresa, ") + kColunasOrcamento.join(QStringLiteral(", ")) +
           QStringLiteral(") values (:id_orcamento, :id_empresa, :") + kColunasOrcamento.join(QStringLiteral(", :")) +
           QStringLiteral(")");
}

QString sqlAtualizaOrcamento()
{
    QStringList atribuicoes;
    // Each column yields one assignment to the placeholder of the same name, such as data = :data,
    // so the same parameters serve the insert and the update.
    for (const QString& coluna : kColunasOrcamento)
        atribuicoes << coluna + QStringLiteral(" = :") + coluna;
    return QStringLiteral("update orcamento set ") + atribuicoes.join(QStringLiteral(", ")) +
           QStringLiteral(" where id_orcamento = :id_orcamento and id_empresa = :id_empresa");
}

// The aliases are what produtoDaLinha looks up, so renaming one here means renaming it there. Only
// products with sit_001 = 4 are found.
const QString kSqlProduto = QStringLiteral(
    " select mat_001 as id_material,emp_001 as empresa ,mat_003 as descricao,mat_004 as codigo , mat_008 as "
    "preco,valor_tabela2 as preco_prazo, valor_atacado as preco_atacado  from materiais  where "
    "emp_001=:id_empresa and mat_004=:codigo and sit_001=4");

// Reads by column name, so the select may change its column order. A price that is null in the
// table comes out as 0, which ReprecificaItens takes as no price.
ProdutoOrcamento produtoDaLinha(const db::Result& r, int linha)
{
    ProdutoOrcamento p;
    p.id_material = r.value(linha, r.columnIndex(QStringLiteral("id_material"))).toInt();
    p.codigo = r.text(linha, r.columnIndex(QStringLiteral("codigo")));
    p.descricao = r.text(linha, r.columnIndex(QStringLiteral("descricao")));
    p.preco = r.value(linha, r.columnIndex(QStringLiteral("preco"))).toDouble();
    p.preco_prazo = r.value(linha, r.columnIndex(QStringLiteral("preco_prazo"))).toDouble();
    p.preco_atacado = r.value(linha, r.columnIndex(QStringLiteral("preco_atacado"))).toDouble();
    return p;
}

}  // namespace

// Builds the quote in memory only; no row exists until GravaOrcamento runs. Customer, seller and
// the other columns not set here are left for the caller to fill.
QVariantMap NovoOrcamento(int idEmpresa, const QDateTime& agora, int diasValidade)
{
    // The number is taken from the sequence at once, so two terminals cannot draw the same one. A
    // quote abandoned before saving leaves a gap, as a sequence does not go back.
    const db::Result seq = db::mainConnection().exec(QStringLiteral("select nextval('orcamento_id_orcamento_seq')"));
    return {{QStringLiteral("id_orcamento"), seq.value(0, 0).toInt()},
            {QStringLiteral("id_empresa"), idEmpresa},
            {QStringLiteral("data"), agora},
            {QStringLiteral("valor_total"), 0.0},
            {QStringLiteral("valor_desconto"), 0.0},
            {QStringLiteral("valor_acrescimo"), 0.0},
            {QStringLiteral("id_situacao"), kEmDigitacao},
            {QStringLiteral("data_validade"), agora.date().addDays(diasValidade)},
            {QStringLiteral("status_ifood"), QStringLiteral("A")}};
}

// Saves the whole quote, inserting or updating as needed. Every listed column is written, so the
// map must be complete: a key missing from it goes out as an empty value and would replace what an
// existing row holds.
void GravaOrcamento(const QVariantMap& orcamento, db::Connection& conexao)
{
    db::Params params = chaveOrcamento(orcamento.value(QStringLiteral("id_orcamento")).toInt(),
                                       orcamento.value(QStringLiteral("id_empresa")).toInt());
    for (const QString& coluna : kColunasOrcamento)
        params.set(coluna, orcamento.value(coluna));
    // The row lock lasts only as long as the transaction, so the select and the write have to
    // share it.
    db::Transaction transacao(conexao);
    // With nowait, a row held by another session raises an error at once instead of blocking the
    // screen. The row count also tells whether the quote already exists; for a new one there is
    // nothing to lock.
    const db::Result trava = conexao.exec(
        QStringLiteral("select 1 from orcamento where id_orcamento = :id_orcamento and id_empresa = :id_empresa "
                       "for update nowait"),
        params);
    conexao.exec(trava.rowCount() ? sqlAtualizaOrcamento() : sqlInsereOrcamento(), params);
    transacao.commit();
}

// Gives a result with no rows when the quote does not exist for this company, so check rowCount
// before reading.
db::Result CarregaOrcamento(int idOrcamento, int idEmpresa)
{
    return db::mainConnection().exec(
        QStringLiteral("select * from orcamento where id_orcamento = :id_orcamento and id_empresa = :id_empresa"),
        chaveOrcamento(idOrcamento, idEmpresa));
}

void ExcluiOrcamento(int idOrcamento, int idEmpresa)
{
    db::Connection& c = db::mainConnection();
    // Both deletes share one transaction, so a failure between them cannot leave a quote stripped
    // of its lines. Lines go first so that none is left pointing to a deleted quote.
    db::Transaction transacao(c);
    const db::Params chave = chaveOrcamento(idOrcamento, idEmpresa);
    c.exec(QStringLiteral("delete from orcamento_item where id_orcamento = :id_orcamento and id_empresa = :id_empresa"),
           chave);
    c.exec(QStringLiteral("delete from orcamento where id_orcamento = :id_orcamento and id_empresa = :id_empresa"),
           chave);
    transacao.commit();
}

// Returns the first refusal only, with the field it concerns and the message; nullopt means the
// line may be inserted. The order of the tests decides which problem the user is told about first.
std::optional<RecusaItemOrcamento> ConfereItemOrcamento(const EntradaItemOrcamento& e)
{
    using C = CampoItemOrcamento;
    if (e.codigo.trimmed().isEmpty())
        return RecusaItemOrcamento{C::Produto, QStringLiteral("Produto não selecionado, Por favor informe o produto")};
    if (e.quantidade <= 0)
        return RecusaItemOrcamento{C::Quantidade,
                                   QStringLiteral("Quantidade não selecionado, Por favor informe a quantidade")};
    if (e.preco <= 0)
        return RecusaItemOrcamento{C::Preco,
                                   QStringLiteral("Preço não selecionado, Por favor informe o preço do produto")};
    // Both sides are rounded to cents so that fractions below a cent do not cause a refusal. For a
    // price of 10.00, a discount of 10.00 passes and 10.01 is refused.
    if (roundCents(e.desconto) > roundCents(e.preco))
        return RecusaItemOrcamento{C::Desconto, QStringLiteral("O valor do desconto permitido é maior que o valor do "
                                                               "produto, Por favor informe um valor permitido!")};
    // An id of zero or less counts as not chosen, for the seller here and the customer below.
    if (e.id_usuario <= 0)
        return RecusaItemOrcamento{C::Vendedor, QStringLiteral("Por favor informe o vendedor")};
    if (e.id_cliente <= 0)
        return RecusaItemOrcamento{C::Cliente, QStringLiteral("Por favor informe o cliente")};
    return std::nullopt;
}

double TotalItemOrcamento(double quantidade, double preco, double desconto)
{
    // the line as the sale's document will state it, once the quote becomes a sale
    return roundCents(ValorProduto(quantidade, preco) - desconto);
}

// Stores valor_total as received, so the caller must have worked it out first. The number in
// item.item is ignored: InsereComNovoId supplies a new one, counted within this quote and company,
// and its result is returned.
int InsereItemOrcamento(const ItemOrcamento& item, db::Connection& conexao)
{
    return InsereComNovoId(
        QStringLiteral("orcamento_item"), QStringLiteral("item"), item.id_empresa, QStringLiteral("id_empresa"),
        [&](int numero) {
            // The surcharge is a fixed 0 in the statement, so a value in item.valor_acrescimo is
            // not stored.
            conexao.exec(QStringLiteral("insert into orcamento_item (id_orcamento, item, id_empresa, id_material, "
                                        "quantidade, valor_unitario, valor_total, valor_desconto, valor_acrescimo) "
                                        "values (:id_orcamento, :item, :id_empresa, :id_material, :quantidade, "
                                        ":valor_unitario, :valor_total, :valor_desconto, 0)"),
                         {{QStringLiteral("id_orcamento"), item.id_orcamento},
                          {QStringLiteral("item"), numero},
                          {QStringLiteral("id_empresa"), item.id_empresa},
                          {QStringLiteral("id_material"), item.id_material},
                          {QStringLiteral("quantidade"), item.quantidade},
                          {QStringLiteral("valor_unitario"), item.valor_unitario},
                          {QStringLiteral("valor_total"), item.valor_total},
                          {QStringLiteral("valor_desconto"), item.valor_desconto}});
        },
        QStringLiteral("id_orcamento = :id_orcamento"), {{QStringLiteral("id_orcamento"), item.id_orcamento}},
        conexao);
}

// The remaining lines keep their numbers, and the quote's stored total is not touched.
void ExcluiItemOrcamento(int idOrcamento, int idEmpresa, int item)
{
    db::Params chave = chaveOrcamento(idOrcamento, idEmpresa);
    chave.set(QStringLiteral("item"), item);
    db::mainConnection().exec(QStringLiteral("delete from orcamento_item where item = :item and id_orcamento = "
                                             ":id_orcamento and id_empresa = :id_empresa"),
                              chave);
}

QList<ItemOrcamento> ItensOrcamento(int idOrcamento, int idEmpresa)
{
    // The inner join brings code and description from the product, so a line is listed only while
    // its product exists for the company. The loop reads by position and has to follow this select
    // order.
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select i.item, i.id_material, m.mat_004, m.mat_003, i.quantidade, i.valor_unitario, "
                       "i.valor_desconto, i.valor_acrescimo, i.valor_total from orcamento_item i "
                       "join materiais m on m.mat_001 = i.id_material and m.emp_001 = i.id_empresa "
                       "where i.id_orcamento = :id_orcamento and i.id_empresa = :id_empresa order by i.item"),
        chaveOrcamento(idOrcamento, idEmpresa));
    QList<ItemOrcamento> itens;
    for (int i = 0; i < r.rowCount(); ++i) {
        ItemOrcamento item;
        item.id_orcamento = idOrcamento;
        item.id_empresa = idEmpresa;
        item.item = r.value(i, 0).toInt();
        item.id_material = r.value(i, 1).toInt();
        item.codigo = r.text(i, 2);
        item.descricao = r.text(i, 3);
        item.quantidade = r.value(i, 4).toDouble();
        item.valor_unitario = r.value(i, 5).toDouble();
        item.valor_desconto = r.value(i, 6).toDouble();
        item.valor_acrescimo = r.value(i, 7).toDouble();
        item.valor_total = r.value(i, 8).toDouble();
        itens << item;
    }
    return itens;
}

// The sum over no lines is null in SQL; coalesce makes it 0. An aggregate without grouping gives
// exactly one row, so reading row 0 needs no check.
double TotalItensOrcamento(int idOrcamento, int idEmpresa)
{
    return db::mainConnection()
        .exec(QStringLiteral("select coalesce(sum(valor_total), 0) from orcamento_item where id_orcamento = "
                             ":id_orcamento and id_empresa = :id_empresa"),
              chaveOrcamento(idOrcamento, idEmpresa))
        .value(0, 0)
        .toDouble();
}

double TotalOrcamento(double totalItens, double desconto, double acrescimo)
{
    // Rounded once, after both adjustments: 100.00 less 10.00 plus 2.50 gives 92.50.
    return roundCents(totalItens - desconto + acrescimo);
}

double ProdutoOrcamento::precoDaTabela(TabelaPreco tabela) const
{
    // There is no default branch, so a compiler that warns about unhandled enumerators can point
    // out a new price table. AVista falls through to the base price after the switch.
    switch (tabela) {
    case TabelaPreco::APrazo: return preco_prazo;
    case TabelaPreco::Atacado: return preco_atacado;
    case TabelaPreco::AVista: break;
    }
    return preco;
}

// Gives nullopt both for an unknown code and for a product that exists with another sit_001, so
// callers cannot tell the two apart.
std::optional<ProdutoOrcamento> BuscaProdutoOrcamento(int idEmpresa, const QString& codigo)
{
    const db::Result r = db::mainConnection().exec(
        kSqlProduto, {{QStringLiteral("id_empresa"), idEmpresa}, {QStringLiteral("codigo"), codigo}});
    if (r.rowCount() == 0)
        return std::nullopt;
    return produtoDaLinha(r, 0);
}

// Moves the lines of a quote to another price table. A line keeps its old price and total when its
// product is not found or has no price in that table. The total stored in the quote itself is not
// updated here.
void ReprecificaItens(int idOrcamento, int idEmpresa, TabelaPreco tabela)
{
    db::Connection& c = db::mainConnection();
    // The lines are repriced together or not at all, so a failure halfway does not leave a quote
    // with prices from two tables.
    db::Transaction transacao(c);
    // The list is fully read before the first update, so the loop does not depend on rows it is
    // changing.
    for (const ItemOrcamento& item : ItensOrcamento(idOrcamento, idEmpresa)) {
        const std::optional<ProdutoOrcamento> produto = BuscaProdutoOrcamento(idEmpresa, item.codigo);
        if (!produto)
            continue;
        const double preco = produto->precoDaTabela(tabela);
        // Zero means the table has no price for this product; applying it would turn the line into
        // a giveaway.
        if (preco <= 0)
            continue;
        db::Params params = chaveOrcamento(idOrcamento, idEmpresa);
        // The line's own surcharge and discount survive the change of price: 3 at 12.50 with 2.00
        // off and no surcharge becomes 35.50.
        params.set(QStringLiteral("item"), item.item)
            .set(QStringLiteral("preco"), preco)
            .set(QStringLiteral("total"),
                 roundCents(preco * item.quantidade + item.valor_acrescimo - item.valor_desconto));
        c.exec(QStringLiteral("update orcamento_item set valor_unitario = :preco, valor_total = :total where item = "
                              ":item and id_orcamento = :id_orcamento and id_empresa = :id_empresa"),
               params);
    }
    transacao.commit();
}

// Updates only the closing columns, so customer, seller, dates and notes stay as last saved. The
// amounts are stored as given, without checking them against the lines.
void GravaFechamentoOrcamento(const FechamentoOrcamento& f)
{
    // Two placeholders differ from their columns, tipo_finalizacao for tipo_fechamento and emp_001
    // for id_empresa; the parameter names below must match the placeholders.
    ExecutaComandoSQL(
        QStringLiteral(" update orcamento set valor_total=:valor_total, valor_desconto=:valor_desconto,  "
                       "valor_acrescimo=:valor_acrescimo, id_situacao=:id_situacao,  id_formapgto=:id_formapgto, "
                       "parcelas=:parcelas, tipo_fechamento = :tipo_finalizacao  where  "
                       "id_orcamento=:id_orcamento and id_empresa=:emp_001 "),
        db::Params{{QStringLiteral("valor_total"), f.valor_total},
                   {QStringLiteral("valor_desconto"), f.valor_desconto},
                   {QStringLiteral("valor_acrescimo"), f.valor_acrescimo},
                   {QStringLiteral("id_situacao"), f.id_situacao},
                   {QStringLiteral("id_formapgto"), idOuNulo(f.id_formapgto)},
                   {QStringLiteral("parcelas"), f.parcelas},
                   {QStringLiteral("tipo_finalizacao"), f.tipo_fechamento},
                   {QStringLiteral("id_orcamento"), f.id_orcamento},
                   {QStringLiteral("emp_001"), f.id_empresa}});
}

}  // namespace qvx::orcamentos
