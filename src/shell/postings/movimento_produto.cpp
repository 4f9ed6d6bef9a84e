/*
 * Posts one stock movement of a product or an ingredient. It writes the movement row, then the
 * item's price and cost, then the sector balance, then the recipe costs and margins that follow
 * from them, and last, on request, the movements of the recipe's ingredients by calling itself.
 * The order matters: recipe costs and margins are computed from the costs stored just before. The
 * item kind picks the tables, the company comes from RecProj, and the statements share one
 * connection and one transaction.
 */
#include "shell/postings/movimento_produto.h"

#include "platform/rounding.h"
#include "shell/funcao_db.h"
#include "shell/postings/custo_material.h"
#include "shell/postings/valores_sql.h"
#include "shell/rec_proj.h"

namespace qvx {
namespace {

using postings::idOuNulo;
using postings::momentoOuNulo;

// Both switches stay off when the company's row is not found.
struct ChavesEstoqueEmpresa {
    bool atualizaCustoMaterialComposicao = false;
    bool consideraRendimentoEntrada = false;
};

ChavesEstoqueEmpresa lerChaves(Connection& c)
{
    const db::Result r = c.exec(QStringLiteral(
        "select b_atualiza_custo_material_composicao, b_considera_rendimento_entrada_composicao "
        "from empresas where emp_001 = :emp"),
        {{QStringLiteral("emp"), RecProj.iEmp}});
    if (r.rowCount() == 0)
        return {};
    return {r.value(0, 0).toBool(), r.value(0, 1).toBool()};
}

// The item kinds differ only in their tables and item column; the text is program constant.
struct TabelasItem {
    const char* movimento;
    // The same column name serves the movement table and the balance table.
    const char* coluna;
    const char* saldo;
};
constexpr TabelasItem kProduto{"movimentoestoque", "id_material", "setor_estoque_material"};
constexpr TabelasItem kIngrediente{"movimento_estoque_composicao", "id_composicao", "setor_estoque_composicao"};

// Returns the date the row was stored with, which is the server's clock when the movement brought
// none, so that the caller can give the same date to the ingredient rows.
QDateTime inserirLinha(Connection& c, const TabelasItem& t, const MovimentoProduto& m, const QString& tipo,
                       int usuario)
{
    const QString sql = QStringLiteral(
        "insert into %1 (id_empresa, %2, quantidade, id_usuario, observacao, tipo_movimento, data, "
        "  id_fornecedor, valor_venda, valor_custo, id_venda, id_vendaitem, id_setor, id_setor_destino) "
        "values (:emp, :item, :quantidade, :usuario, :observacao, :tipo, coalesce(:data::timestamp, localtimestamp(0)), "
        "  :fornecedor, :valor_venda, :valor_custo, :venda, :vendaitem, :setor, :destino) "
        "returning data")
                            .arg(QLatin1String(t.movimento), QLatin1String(t.coluna));
    const db::Result r = c.exec(sql, {{QStringLiteral("emp"), RecProj.iEmp},
                                      {QStringLiteral("item"), m.id_produto},
                                      {QStringLiteral("quantidade"), m.quantidade},
                                      {QStringLiteral("usuario"), usuario},
                                      {QStringLiteral("observacao"), m.observacao},
                                      {QStringLiteral("tipo"), tipo},
                                      {QStringLiteral("data"), momentoOuNulo(m.data_movimento)},
                                      {QStringLiteral("fornecedor"), idOuNulo(m.id_fornecedor)},
                                      {QStringLiteral("valor_venda"), m.valor_venda},
                                      {QStringLiteral("valor_custo"), m.valor_custo},
                                      {QStringLiteral("venda"), idOuNulo(m.id_venda)},
                                      {QStringLiteral("vendaitem"), idOuNulo(m.id_vendaitem)},
                                      {QStringLiteral("setor"), idOuNulo(m.id_setor_movimento)},
                                      {QStringLiteral("destino"), idOuNulo(m.id_setor_destino)}});
    return r.value(0, 0).toDateTime();
}

// Update and insert in one statement, so two terminals posting the first movement of an
// item in a sector cannot both create its balance row.
void somarSaldo(Connection& c, const TabelasItem& t, int item, int setor, double delta)
{
    // The conflict clause needs a unique key on exactly item, sector and company.
    // excluded.quantidade is the delta offered by the insert: a balance of 10 with a delta of -3
    // becomes 7, and where there is no row yet one is created with -3.
    const QString sql = QStringLiteral(
        "insert into %1 (%2, id_setor, id_empresa, quantidade) values (:item, :setor, :emp, 0.0 + :delta::numeric) "
        "on conflict (%2, id_setor, id_empresa) "
        "do update set quantidade = coalesce(%1.quantidade, 0) + excluded.quantidade")
                            .arg(QLatin1String(t.saldo), QLatin1String(t.coluna));
    c.exec(sql, {{QStringLiteral("item"), item},
                 {QStringLiteral("setor"), setor},
                 {QStringLiteral("emp"), RecProj.iEmp},
                 {QStringLiteral("delta"), delta}});
}

void atualizarPrecosProduto(Connection& c, const MovimentoProduto& m)
{
    // The sale price changes only when the movement asks for it and brings one above 0; a cost
    // above 0 needs no flag. A value of 0 therefore means "leave as stored" and never wipes a
    // price or a cost.
    const bool mudaPreco = m.atualiza_preco_venda && m.valor_venda > 0;
    const bool mudaCusto = m.valor_custo > 0;
    if (!mudaPreco && !mudaCusto)
        return;
    // One update serves both columns: the case whose switch is off writes the column's own value
    // back.
    c.exec(QStringLiteral("update materiais set "
                          "  mat_008 = case when :muda_preco then :valor_venda::numeric else mat_008 end, "
                          "  mat_012 = case when :muda_custo then :valor_custo::numeric else mat_012 end "
                          "where mat_001 = :id and emp_001 = :emp"),
           {{QStringLiteral("muda_preco"), mudaPreco},
            {QStringLiteral("valor_venda"), m.valor_venda},
            {QStringLiteral("muda_custo"), mudaCusto},
            {QStringLiteral("valor_custo"), m.valor_custo},
            {QStringLiteral("id"), m.id_produto},
            {QStringLiteral("emp"), RecProj.iEmp}});
}

// An ingredient's yield below 100 % makes each usable unit dearer than the unit bought.
double custoPeloRendimento(Connection& c, int idComposicao, double custo)
{
    const db::Result r = c.exec(
        QStringLiteral("select rendimento from composicao where id_composicao = :id and id_empresa = :emp"),
        {{QStringLiteral("id"), idComposicao}, {QStringLiteral("emp"), RecProj.iEmp}});
    const double rendimento = r.rowCount() > 0 ? r.value(0, 0).toDouble() : 0.0;
    // A yield of 80 gives a factor of 0.8, so a cost of 10.00 becomes 12.50. A missing ingredient
    // or a yield of 0 or less gives 1, which avoids a division by zero and leaves the cost merely
    // rounded to cents.
    const double fator = rendimento > 0 ? rendimento / 100.0 : 1.0;
    return roundCents(custo / fator);
}

void atualizarCustoIngrediente(Connection& c, int idComposicao, double custo)
{
    c.exec(QStringLiteral("update composicao set valor_custo = :custo where id_composicao = :id and id_empresa = :emp"),
           {{QStringLiteral("custo"), custo}, {QStringLiteral("id"), idComposicao}, {QStringLiteral("emp"), RecProj.iEmp}});
}

struct LinhaReceita {
    int idComposicao;
    double quantidade;
    int idSetor;
};

// The ingredient quantities are multiplied in the database, on the decimal values.
QList<LinhaReceita> linhasReceita(Connection& c, int idMaterial, double quantidade)
{
    // For 3 units of a product, a line of 0.2 comes back as 0.6. Lines whose ingredient is not
    // found in the company drop out by the join. The order by ingredient makes two postings of
    // recipes with shared ingredients reach those balances in the same sequence, instead of each
    // holding a row the other waits for.
    const db::Result r = c.exec(QStringLiteral(
        "select mc.id_composicao, mc.quantidade * :quantidade::numeric, coalesce(c.id_setor, 0) "
        "from materiais_composicao mc "
        "join composicao c on c.id_composicao = mc.id_composicao and c.id_empresa = mc.id_empresa "
        "where mc.id_material = :id and mc.id_empresa = :emp "
        "order by mc.id_composicao"),
        {{QStringLiteral("quantidade"), quantidade},
         {QStringLiteral("id"), idMaterial},
         {QStringLiteral("emp"), RecProj.iEmp}});
    QList<LinhaReceita> linhas;
    for (int i = 0; i < r.rowCount(); ++i)
        linhas.append({r.value(i, 0).toInt(), r.value(i, 1).toDouble(), r.value(i, 2).toInt()});
    return linhas;
}

}  // namespace

void InserirMovimentoProduto(const MovimentoProduto& movimento, Connection& c)
{
    // The ingredient calls below run within this transaction, so an error in one of them also
    // undoes the product's row and balance.
    db::Transaction transacao(c);

    const QString tipo = movimento.tipo_mov.toUpper();
    const bool entrada = tipo == QLatin1String("E");
    const bool produto = movimento.tipo_item_mov.toUpper() == QLatin1String("M");
    const ChavesEstoqueEmpresa chaves = lerChaves(c);
    // Resolved once here, so the ingredient rows get the same user as the product's.
    const int usuario = movimento.id_usuario == 0 ? RecProj.iUsuario : movimento.id_usuario;
    const TabelasItem& tabelas = produto ? kProduto : kIngrediente;

    const QDateTime data = inserirLinha(c, tabelas, movimento, tipo, usuario);
    // The movement row keeps the quantity as given and only the balance gets the sign: an exit of
    // 3 adds -3.
    const double delta = entrada ? movimento.quantidade : -movimento.quantidade;

    if (produto) {
        atualizarPrecosProduto(c, movimento);
    } else {
        double custo = movimento.valor_custo;
        // The movement row above already holds the cost as given; the yield affects just the cost
        // kept on the ingredient, and only on an entry.
        if (chaves.consideraRendimentoEntrada && entrada)
            custo = custoPeloRendimento(c, movimento.id_produto, custo);
        if (custo > 0)
            atualizarCustoIngrediente(c, movimento.id_produto, custo);
    }
    // The sector goes in as a plain number, 0 included: null would not match the conflict key, and
    // each posting would add a new balance row.
    somarSaldo(c, tabelas, movimento.id_produto, movimento.id_setor_movimento, delta);

    // Runs for an ingredient's entry even when it brought no cost; the recipes are then summed
    // from the cost already stored.
    if (chaves.atualizaCustoMaterialComposicao && !produto && entrada)
        AtualizaPrecoCustoMaterialPelaComposicao(movimento.id_produto, c);
    // A cancellation or a return brings stock back at the old cost: no new margin.
    if (produto && entrada && movimento.id_venda <= 0)
        AtualizaMargemMaterial(movimento.id_produto, c);

    // Only products have recipes; an ingredient's number names no recipe.
    if (movimento.movimenta_composicao && produto) {
        for (const LinhaReceita& linha : linhasReceita(c, movimento.id_produto, movimento.quantidade)) {
            // The costs, sale value and movimenta_composicao keep their defaults: with a cost of 0
            // the posting leaves the ingredient's stored cost alone, and with the flag off the
            // recursion ends after this level.
            MovimentoProduto ingrediente;
            ingrediente.id_produto = linha.idComposicao;
            ingrediente.quantidade = linha.quantidade;
            // Ingredients move in the product's direction, so an entry of the product, such as a
            // cancelled sale's, puts them back into stock.
            ingrediente.tipo_mov = tipo;
            ingrediente.observacao = movimento.observacao;
            ingrediente.id_usuario = usuario;
            ingrediente.id_venda = movimento.id_venda;
            ingrediente.id_vendaitem = movimento.id_vendaitem;
            ingrediente.tipo_item_mov = QStringLiteral("C");
            ingrediente.id_fornecedor = movimento.id_fornecedor;
            ingrediente.data_movimento = data;
            ingrediente.id_setor_movimento = linha.idSetor;
            InserirMovimentoProduto(ingrediente, c);
        }
    }
    transacao.commit();
}

}  // namespace qvx
