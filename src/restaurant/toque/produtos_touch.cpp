/*
 * Reads categories, products and add-ons of the current company from the database and shapes them
 * for display on the touch pads. The product functions differ only in the condition they append to
 * one shared query, and produtosTouch turns its rows into products with size names and prices
 * filled in. The add-on functions supply whole queries instead, whose columns opcionaisTouch reads
 * by position. Nothing is cached here: each call queries the main connection again, and no match
 * gives an empty list.
 */
#include "restaurant/toque/produtos_touch.h"

#include "platform/brformat.h"
#include "shell/db/connection.h"
#include "shell/rec_proj.h"

namespace qvx::restaurante {
namespace {

// The columns are read by position in produtosTouch, so adding or moving one means renumbering
// there. The text ends inside its where clause so that a further "and" condition can follow. Both
// joins are inner: a product without its unit, or a company without a row of size names, yields
// nothing.
const QString kProdutosTouchSql = QStringLiteral(R"(
select m.mat_001, m.mat_003, uni.uni_003, m.mat_008, m.mat_004,
  coalesce(m.mat_021, 0), m.tamanho_padrao, coalesce(m.b_venda_tamanho, false),
  coalesce(m.valor_tam_p, 0), coalesce(m.valor_tam_m, 0), coalesce(m.valor_tam_g, 0), coalesce(m.valor_tam_gg, 0),
  coalesce(m.valor_tam_extra, 0), coalesce(m.b_peso_balanca, false), coalesce(m.tara_balanca, 0), m.cat_001,
  coalesce(m.b_exige_70pc_valor_unit, false), m.arquivo_img,
  d.tamanho_p, d.tamanho_m, d.tamanho_g, d.tamanho_gg, d.tamanho_extra, m.sit_001
from materiais m
join unidades uni on uni.emp_001 = m.emp_001 and uni.uni_001 = m.uni_001
join desc_tamanho_material d on d.id_empresa = m.emp_001
where m.emp_001 = :emp and m.sit_001 = 4
)");

// "PIZZA" with the size "GRANDE" becomes "PIZZA (GRANDE)".
QString produtosTouchNomeTamanho(const QString& nome, const QString& tamanho)
{
    return nome + QStringLiteral(" (") + tamanho + QStringLiteral(")");
}

// filtro is joined into the SQL as text and must come from code, starting with " and " and naming
// :filtro; what the user typed travels only in valor, as a bound parameter.
QList<ProdutoTouch> produtosTouch(const QString& filtro, const QVariant& valor)
{
    const db::Result r = db::mainConnection().exec(kProdutosTouchSql + filtro + QStringLiteral(" order by m.mat_003, m.mat_001"),
                                                   {{QStringLiteral("emp"), RecProj.iEmp}, {QStringLiteral("filtro"), valor}});
    QList<ProdutoTouch> produtos;
    for (int i = 0; i < r.rowCount(); ++i) {
        ProdutoTouch p;
        p.id_material = r.value(i, 0).toInt();
        // The _old fields keep the name and price as loaded, apart from the current ones that a
        // choice of size may alter.
        p.descricao = p.descricao_old = r.text(i, 1);
        p.unidade = r.text(i, 2);
        p.valor_unit = p.valor_unit_old = r.value(i, 3).toDouble();
        p.cod_ref = r.text(i, 4);
        p.cod_impressora = r.value(i, 5).toInt();
        // Brings the stored letter to one form, so " g" is treated as "G".
        p.tamanho_padrao = r.text(i, 6).trimmed().toUpper();
        p.b_venda_tamanho = r.value(i, 7).toBool();
        p.valor_tam_p = r.value(i, 8).toDouble();
        p.valor_tam_m = r.value(i, 9).toDouble();
        p.valor_tam_g = r.value(i, 10).toDouble();
        p.valor_tam_gg = r.value(i, 11).toDouble();
        p.valor_tam_extra = r.value(i, 12).toDouble();
        p.b_peso_balanca = r.value(i, 13).toBool();
        p.tara_balanca = r.value(i, 14).toDouble();
        p.id_categoria = r.value(i, 15).toInt();
        p.b_exige_70pc_valor_unit = r.value(i, 16).toBool();
        p.arquivo_img = r.text(i, 17);
        // Columns 18 to 22 hold the company's size names in the order P, M, G, GG, extra, and the
        // list keeps that order.
        for (int t = 18; t <= 22; ++t)
            p.legendas_tamanho << r.text(i, t);
        // Built on the plain name, so no size suffix can end up added to another.
        p.descricao_p = produtosTouchNomeTamanho(p.descricao_old, r.text(i, 18));
        p.descricao_m = produtosTouchNomeTamanho(p.descricao_old, r.text(i, 19));
        p.descricao_g = produtosTouchNomeTamanho(p.descricao_old, r.text(i, 20));
        p.descricao_gg = produtosTouchNomeTamanho(p.descricao_old, r.text(i, 21));
        p.descricao_extra = produtosTouchNomeTamanho(p.descricao_old, r.text(i, 22));
        p.situacao = r.value(i, 23).toInt();
        // Has to come after the size prices and names are filled in, since the default size is
        // applied from them.
        if (p.b_venda_tamanho) {
            // The default size's price; the name stays the plain one until a size is chosen.
            p.escolheTamanho(p.tamanho_padrao);
            p.descricao = p.descricao_old;
        }
        produtos << p;
    }
    return produtos;
}

// The query must return id, description and price in that order. "BACON" at 3 becomes the label
// "BACON (3,00)", and each add-on starts unselected.
QList<OpcionalPadTouch> opcionaisTouch(const QString& sql, const db::Params& params)
{
    const db::Result r = db::mainConnection().exec(sql, params);
    QList<OpcionalPadTouch> lista;
    for (int i = 0; i < r.rowCount(); ++i) {
        // the price in Brazilian figures here: the server's number format follows its locale
        const double valor = r.value(i, 2).toDouble();
        lista << OpcionalPadTouch{r.value(i, 0).toInt(), r.text(i, 1), valor,
                                  r.text(i, 1) + QStringLiteral(" (") + br::number(valor) + QLatin1Char(')'), false};
    }
    return lista;
}

}  // namespace

QList<CategoriaTouch> CarregaCategoriasTouch()
{
    // The inner join drops categories without an active product, and its row count gives both the
    // product total and the first sort key. Name and id settle ties, so the buttons keep their
    // places between loads.
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select c.cat_001, c.cat_002, c.b_exibir_icone, c.arquivo_img, count(*) "
                       "from categoria c join materiais m on m.emp_001 = c.emp_001 and m.cat_001 = c.cat_001 "
                       "  and m.sit_001 = 4 "
                       "where c.emp_001 = :emp and c.sit_001 = 4 "
                       "group by c.cat_001, c.cat_002, c.b_exibir_icone, c.arquivo_img "
                       "order by count(*) desc, c.cat_002, c.cat_001"),
        {{QStringLiteral("emp"), RecProj.iEmp}});
    QList<CategoriaTouch> lista;
    for (int i = 0; i < r.rowCount(); ++i)
        lista << CategoriaTouch{r.value(i, 0).toInt(), r.text(i, 1), r.value(i, 2).toBool(), r.text(i, 3),
                                r.value(i, 4).toInt()};
    return lista;
}

QList<ProdutoTouch> ProdutosDaCategoriaTouch(int id_categoria)
{
    return produtosTouch(QStringLiteral(" and m.cat_001 = :filtro "), id_categoria);
}

// Compares with equality on the bound value, so "12" does not bring up "123".
QList<ProdutoTouch> ProdutosDoCodigoTouch(const QString& codigo)
{
    return produtosTouch(QStringLiteral(" and m.mat_004 = :filtro "), codigo);
}

QList<OpcionalPadTouch> OpcionaisDoProdutoTouch(int id_material)
{
    // The company is tested on the link as well as on the add-on, so a link recorded under another
    // company does not bring one in.
    return opcionaisTouch(
        QStringLiteral("select o.id_opcional, o.descricao, o.valor "
                       "from opcional o join opicional_produto op on op.opcional = o.id_opcional "
                       "where op.produto = :produto and op.empresa = :emp and o.id_empresa = :emp "
                       "  and o.id_situacao = 4 order by o.descricao, o.id_opcional"),
        {{QStringLiteral("produto"), id_material}, {QStringLiteral("emp"), RecProj.iEmp}});
}

// For choices not tied to one product's links; the same active state and ordering apply as for a
// single product, so both lists read alike.
QList<OpcionalPadTouch> OpcionaisDaEmpresaTouch()
{
    return opcionaisTouch(
        QStringLiteral("select o.id_opcional, o.descricao, o.valor "
                       "from opcional o where o.id_empresa = :emp and o.id_situacao = 4 "
                       "order by o.descricao, o.id_opcional"),
        {{QStringLiteral("emp"), RecProj.iEmp}});
}

}  // namespace qvx::restaurante
