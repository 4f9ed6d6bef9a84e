#include "shell/postings/saida_venda.h"

#include "shell/rec_proj.h"

namespace qvx::postings {

namespace {

// The live items of the sale (a cancelled or removed item moves no stock): %1 is their
// table with its product, %2 their condition.
constexpr const char* kItensSaidaVenda =
    "from vendaitem i join materiais m on m.mat_001 = i.mat_001 and m.emp_001 = i.emp_001 ";
constexpr const char* kItensVivosSaidaVenda =
    "where i.ven_001 = :venda and i.emp_001 = :emp and i.sit_001 not between 0 and 3 ";

QString sqlSaidaVenda(const char* texto)
{
    return QString::fromLatin1(texto).arg(QLatin1String(kItensSaidaVenda), QLatin1String(kItensVivosSaidaVenda));
}

}  // namespace

void InserirSaidaEstoqueVenda(db::Connection& c, int id_venda, int id_usuario)
{
    const db::Params p{{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), RecProj.iEmp}};
    db::Params movimento = p;
    movimento.set(QStringLiteral("usuario"), id_usuario);

    // The locks of TravaEstoqueEmOrdem, in its order: products by id, ingredients by id,
    // product balances, ingredient balances. The products' lock tells whether any has a
    // recipe; without one the ingredients' two locks would take nothing.
    const db::Result produtos = c.execPrepared(sqlSaidaVenda(
        "select exists (select 1 from materiais_composicao mc "
        "               where mc.id_empresa = p.emp_001 and mc.id_material = p.mat_001) "
        "from materiais p where p.emp_001 = :emp and p.mat_001 in (select i.mat_001 %1 %2) "
        "order by p.mat_001 for no key update of p"),
        p);
    bool receitas = false;
    for (int i = 0; i < produtos.rowCount() && !receitas; ++i)
        receitas = produtos.value(i, 0).toBool();
    if (receitas)
        c.execPrepared(sqlSaidaVenda(
            "select 1 from composicao c where c.id_empresa = :emp and c.id_composicao in ("
            "  select mc.id_composicao from materiais_composicao mc "
            "  where mc.id_empresa = :emp and mc.id_material in (select i.mat_001 %1 %2)) "
            "order by c.id_composicao for no key update"),
            p);
    c.execPrepared(sqlSaidaVenda(
        "select 1 from setor_estoque_material s where s.id_empresa = :emp and s.id_material in (select i.mat_001 %1 %2) "
        "order by s.id_material, s.id_setor for no key update"),
        p);
    if (receitas)
        c.execPrepared(sqlSaidaVenda(
            "select 1 from setor_estoque_composicao s where s.id_empresa = :emp and s.id_composicao in ("
            "  select mc.id_composicao from materiais_composicao mc "
            "  where mc.id_empresa = :emp and mc.id_material in (select i.mat_001 %1 %2)) "
            "order by s.id_composicao, s.id_setor for no key update"),
            p);

    // A sector of 0 is stored as none on the movement and kept as 0 on the balance, as the
    // one-item posting does; the rows go in item order, their quantities without the
    // trailing zeros of the items' scale (as the one-item posting stores them).
    c.execPrepared(sqlSaidaVenda(
        "insert into movimentoestoque (id_empresa, id_material, quantidade, id_usuario, observacao, tipo_movimento, "
        "  data, id_fornecedor, valor_venda, valor_custo, id_venda, id_vendaitem, id_setor, id_setor_destino) "
        "select i.emp_001, i.mat_001, trim_scale(i.ite_002), :usuario, '', 'S', localtimestamp(0), null, 0, 0, i.ven_001, "
        "  i.ite_001, case when m.id_setor > 0 then m.id_setor end, null %1 %2 "
        "order by i.ite_001"),
        movimento);
    // One row per balance key: a statement may change a row only once.
    c.execPrepared(sqlSaidaVenda(
        "insert into setor_estoque_material (id_material, id_setor, id_empresa, quantidade) "
        "select i.mat_001, coalesce(m.id_setor, 0), i.emp_001, 0.0 - sum(i.ite_002) %1 %2 "
        "group by i.mat_001, coalesce(m.id_setor, 0), i.emp_001 order by 1, 2 "
        "on conflict (id_material, id_setor, id_empresa) "
        "do update set quantidade = coalesce(setor_estoque_material.quantidade, 0) + excluded.quantidade"),
        p);
    if (!receitas)
        return;
    c.execPrepared(sqlSaidaVenda(
        "insert into movimento_estoque_composicao (id_empresa, id_composicao, quantidade, id_usuario, observacao, "
        "  tipo_movimento, data, id_fornecedor, valor_venda, valor_custo, id_venda, id_vendaitem, id_setor, "
        "  id_setor_destino) "
        "select i.emp_001, mc.id_composicao, trim_scale(mc.quantidade * i.ite_002), :usuario, '', 'S', localtimestamp(0), null, "
        "  0, 0, i.ven_001, i.ite_001, case when c.id_setor > 0 then c.id_setor end, null %1 "
        "join materiais_composicao mc on mc.id_material = i.mat_001 and mc.id_empresa = i.emp_001 "
        "join composicao c on c.id_composicao = mc.id_composicao and c.id_empresa = mc.id_empresa %2 "
        "order by i.ite_001, mc.id_composicao"),
        movimento);
    c.execPrepared(sqlSaidaVenda(
        "insert into setor_estoque_composicao (id_composicao, id_setor, id_empresa, quantidade) "
        "select mc.id_composicao, coalesce(c.id_setor, 0), i.emp_001, 0.0 - sum(mc.quantidade * i.ite_002) %1 "
        "join materiais_composicao mc on mc.id_material = i.mat_001 and mc.id_empresa = i.emp_001 "
        "join composicao c on c.id_composicao = mc.id_composicao and c.id_empresa = mc.id_empresa %2 "
        "group by mc.id_composicao, coalesce(c.id_setor, 0), i.emp_001 order by 1, 2 "
        "on conflict (id_composicao, id_setor, id_empresa) "
        "do update set quantidade = coalesce(setor_estoque_composicao.quantidade, 0) + excluded.quantidade"),
        p);
}

}  // namespace qvx::postings
