#include "shell/postings/movimentos_estoque.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include "shell/postings/custo_material.h"
#include "shell/rec_proj.h"

namespace qvx::postings {
namespace {

// The items travel as one jsonb parameter, each value as the very text a parameter of its
// own would carry, so the rows hold what the one-item posting stores.
constexpr const char* kLinhasLote =
    "with l as (select * from jsonb_to_recordset(:itens::jsonb) as x(n int, item int, produto boolean, "
    "  quantidade numeric, setor int, fornecedor int, custo numeric, venda numeric)) ";

QString sqlLote(const char* texto)
{
    return QLatin1String(kLinhasLote) + QLatin1String(texto);
}

QJsonValue textoParametro(const QVariant& v)
{
    return QJsonValue(QString::fromUtf8(db::parameterText(v)));
}

QByteArray linhasLote(const std::vector<ItemMovimentoEstoque>& itens)
{
    QJsonArray linhas;
    int n = 0;
    for (const ItemMovimentoEstoque& i : itens) {
        QJsonObject o;
        o.insert(QStringLiteral("n"), ++n);
        o.insert(QStringLiteral("item"), i.id_item);
        o.insert(QStringLiteral("produto"), i.produto);
        o.insert(QStringLiteral("quantidade"), textoParametro(i.quantidade));
        o.insert(QStringLiteral("setor"), i.id_setor);
        o.insert(QStringLiteral("fornecedor"), i.id_fornecedor);
        o.insert(QStringLiteral("custo"), textoParametro(i.valor_custo));
        o.insert(QStringLiteral("venda"), textoParametro(i.valor_venda));
        linhas.append(o);
    }
    return QJsonDocument(linhas).toJson(QJsonDocument::Compact);
}

// One movement table with its balance table; the text is program constant. A sector or
// supplier of 0 is stored as none on the movement and the sector kept as 0 on the balance.
void lancaMovimentos(db::Connection& c, const db::Params& p, bool produto)
{
    const QString movimento = sqlLote(
        "insert into %1 (id_empresa, %2, quantidade, id_usuario, observacao, tipo_movimento, data, id_fornecedor, "
        "  valor_venda, valor_custo, id_venda, id_vendaitem, id_setor, id_setor_destino) "
        "select :emp::int, l.item, l.quantidade, :usuario::int, :obs::text, :tipo::text, localtimestamp(0), "
        "  case when l.fornecedor > 0 then l.fornecedor end, l.venda, l.custo, null, null, "
        "  case when l.setor > 0 then l.setor end, null "
        "from l where l.produto = :produto::boolean order by l.n");
    // One row per balance key, in key order: a statement may change a row only once.
    const QString saldo = sqlLote(
        "insert into %1 (%2, id_setor, id_empresa, quantidade) "
        "select l.item, l.setor, :emp::int, 0.0 + sum(case when :entrada::boolean then l.quantidade else -l.quantidade end) "
        "from l where l.produto = :produto::boolean group by l.item, l.setor order by 1, 2 "
        "on conflict (%2, id_setor, id_empresa) do update set quantidade = coalesce(%1.quantidade, 0) + excluded.quantidade");
    const QLatin1String tabela(produto ? "movimentoestoque" : "movimento_estoque_composicao");
    const QLatin1String coluna(produto ? "id_material" : "id_composicao");
    const QLatin1String saldos(produto ? "setor_estoque_material" : "setor_estoque_composicao");
    c.execPrepared(movimento.arg(tabela, coluna), p);
    c.execPrepared(saldo.arg(saldos, coluna), p);
}

}  // namespace

void InserirMovimentosEstoque(db::Connection& c, const std::vector<ItemMovimentoEstoque>& itens,
                              const QString& tipo_mov, int id_usuario, const QString& observacao,
                              bool atualiza_preco_venda)
{
    if (itens.empty())
        return;
    const QString tipo = tipo_mov.toUpper();
    const bool entrada = tipo == QLatin1String("E");
    QList<int> produtos, composicoes;
    for (const ItemMovimentoEstoque& i : itens)
        (i.produto ? produtos : composicoes).append(i.id_item);

    db::Transaction t(c);
    // The company's switches only move raw materials' costs.
    bool atualizaReceitas = false, rendimento = false;
    if (!composicoes.isEmpty()) {
        const db::Result r = c.execPrepared(
            QStringLiteral("select coalesce(b_atualiza_custo_material_composicao, false), "
                           "coalesce(b_considera_rendimento_entrada_composicao, false) from empresas where emp_001 = :emp"),
            {{QStringLiteral("emp"), RecProj.iEmp}});
        if (r.rowCount()) {
            atualizaReceitas = entrada && r.value(0, 0).toBool();
            rendimento = entrada && r.value(0, 1).toBool();
        }
    }
    db::Params p{{QStringLiteral("itens"), QString::fromUtf8(linhasLote(itens))},
                 {QStringLiteral("emp"), RecProj.iEmp},
                 {QStringLiteral("usuario"), id_usuario == 0 ? RecProj.iUsuario : id_usuario},
                 {QStringLiteral("obs"), observacao},
                 {QStringLiteral("tipo"), tipo},
                 {QStringLiteral("entrada"), entrada},
                 {QStringLiteral("atualiza"), atualiza_preco_venda},
                 {QStringLiteral("receitas"), atualizaReceitas},
                 {QStringLiteral("rendimento"), rendimento}};

    // The locks in the one order: products by id (with the products whose recipe cost
    // follows), then raw materials by id; the balances follow in key order below. No key
    // update, as the writes below take: a sale item naming one of these products (its
    // foreign key shares the key) is written meanwhile instead of waiting for the commit.
    if (!produtos.isEmpty() || atualizaReceitas)
        c.execPrepared(sqlLote("select 1 from materiais m where m.emp_001 = :emp::int and m.mat_001 in ("
                               "  select l.item from l where l.produto "
                               "  union select mc.id_material from materiais_composicao mc "
                               "    where :receitas::boolean and mc.id_empresa = :emp::int and mc.id_composicao in "
                               "      (select l.item from l where not l.produto)) "
                               "order by m.mat_001 for no key update of m"),
                       p);
    if (!composicoes.isEmpty())
        c.execPrepared(sqlLote("select 1 from composicao k where k.id_empresa = :emp::int and k.id_composicao in "
                               "  (select l.item from l where not l.produto) order by k.id_composicao for no key update of k"),
                       p);

    if (!produtos.isEmpty()) {
        p.set(QStringLiteral("produto"), true);
        lancaMovimentos(c, p, true);
        // Each product's price and cost become the last item's that changes them.
        c.execPrepared(
            sqlLote("update materiais m set mat_008 = coalesce(u.venda, m.mat_008), mat_012 = coalesce(u.custo, m.mat_012) "
                    "from (select l.item, "
                    "        (array_agg(l.venda order by l.n desc) filter (where :atualiza::boolean and l.venda > 0))[1] as venda, "
                    "        (array_agg(l.custo order by l.n desc) filter (where l.custo > 0))[1] as custo "
                    "      from l where l.produto group by l.item) u "
                    "where m.mat_001 = u.item and m.emp_001 = :emp::int and (u.venda is not null or u.custo is not null)"),
            p);
    }
    if (!composicoes.isEmpty()) {
        p.set(QStringLiteral("produto"), false);
        lancaMovimentos(c, p, false);
        // A yield below 100 % makes each usable unit dearer than the unit bought (to the
        // even cent); the last item whose cost is above 0 sets it.
        c.execPrepared(
            sqlLote("update composicao k set valor_custo = u.custo "
                    "from (select x.item, (array_agg(x.custo order by x.n desc))[1] as custo from ("
                    "        select l.n, l.item, case when :rendimento::boolean then fn_arredonda_centavos(l.custo / "
                    "          case when r.rendimento > 0 then r.rendimento / 100.0 else 1 end) else l.custo end as custo "
                    "        from l left join composicao r on r.id_composicao = l.item and r.id_empresa = :emp::int "
                    "        where not l.produto) x "
                    "      where x.custo > 0 group by x.item) u "
                    "where k.id_composicao = u.item and k.id_empresa = :emp::int"),
            p);
    }
    if (atualizaReceitas)
        AtualizaPrecoCustoMateriaisPelaComposicao(composicoes, c);
    // A product's entry gives it its margin anew from its price and cost.
    if (entrada && !produtos.isEmpty())
        AtualizaMargemMateriais(produtos, c);
    t.commit();
}

}  // namespace qvx::postings
