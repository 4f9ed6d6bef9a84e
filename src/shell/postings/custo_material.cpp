/*
 * Keeps the recipe cost and the margin of products in step with their prices and costs, and reads
 * the cost of a recipe. The database does the arithmetic, within the login company held in
 * RecProj. The margin functions take the recipe cost as stored, while the recipe functions sum it
 * anew from the ingredients' valor_custo, so an ingredient's new cost must be written before they
 * run.
 */
#include "shell/postings/custo_material.h"

#include <QStringList>

#include "shell/funcao_db.h"
#include "shell/rec_proj.h"

namespace qvx {
namespace {

// Recipe lines with their ingredient, in the login company; the sums run on the decimal
// values in the database.
const QString kReceita = QStringLiteral(
    " from materiais_composicao mc "
    " join composicao c on c.id_composicao = mc.id_composicao and c.id_empresa = mc.id_empresa ");
// Without lines, or with no cost on any of them, the sum is null and coalesce makes it 0.
// Ingredients at 2.00 and 3.00 used at 0.5 and 2 give 1.00 + 6.00 = 7.00.
const QString kCustoReceita = QStringLiteral(" coalesce(sum(c.valor_custo * mc.quantidade), 0) ");

// A list of ids as one int[] parameter.
QString listaIds(const QList<int>& ids)
{
    QStringList texto;
    for (const int id : ids)
        texto << QString::number(id);
    // Builds a PostgreSQL array literal: 3, 5 and 3 become "{3,5,3}". The ids are plain integers,
    // so nothing needs quoting.
    return QStringLiteral("{%1}").arg(texto.join(QLatin1Char(',')));
}

}  // namespace

// A price of 15 over costs of 8 and 2 gives (15 / 10 - 1) * 100 = 50. The condition on the summed
// cost also keeps the division from meeting a zero.
void AtualizaMargemMaterial(int id_material, Connection& c)
{
    c.exec(
        QStringLiteral("update materiais "
                       "   set mat_018 = (mat_008 / (coalesce(mat_012, 0) + coalesce(mat_006, 0)) - 1) * 100 "
                       " where mat_001 = :id and emp_001 = :emp "
                       "   and mat_008 > 0 and coalesce(mat_012, 0) + coalesce(mat_006, 0) > 0"),
        {{QStringLiteral("id"), id_material}, {QStringLiteral("emp"), RecProj.iEmp}});
}

// The inner select finds the products that use the ingredient; the sum then covers all the lines
// of their recipes, not just that ingredient's. The margin is worked out from r.custo because,
// within one update, mat_006 on the right-hand side would still be the old cost.
void AtualizaPrecoCustoMaterialPelaComposicao(int id_composicao, Connection& c)
{
    // One statement: every product is recomputed from the same ingredient costs.
    c.exec(
        QStringLiteral("update materiais m "
                       "   set mat_006 = r.custo, "
                       "       mat_018 = (m.mat_008 / (coalesce(m.mat_012, 0) + r.custo) - 1) * 100 "
                       "  from (select mc.id_material, ") + kCustoReceita + QStringLiteral(" as custo ") + kReceita +
            QStringLiteral("         where mc.id_empresa = :emp "
                           "           and mc.id_material in (select u.id_material from materiais_composicao u "
                           "                                   where u.id_composicao = :comp and u.id_empresa = :emp) "
                           "         group by mc.id_material) r "
                           " where m.mat_001 = r.id_material and m.emp_001 = :emp "
                           "   and m.mat_008 > 0 and coalesce(m.mat_012, 0) + r.custo > 0"),
        {{QStringLiteral("comp"), id_composicao}, {QStringLiteral("emp"), RecProj.iEmp}});
}

void AtualizaMargemMateriais(const QList<int>& materiais, Connection& c)
{
    if (materiais.isEmpty())
        return;
    c.execPrepared(
        QStringLiteral("update materiais "
                       "   set mat_018 = (mat_008 / (coalesce(mat_012, 0) + coalesce(mat_006, 0)) - 1) * 100 "
                       " where mat_001 = any(:ids::int[]) and emp_001 = :emp "
                       "   and mat_008 > 0 and coalesce(mat_012, 0) + coalesce(mat_006, 0) > 0"),
        {{QStringLiteral("ids"), listaIds(materiais)}, {QStringLiteral("emp"), RecProj.iEmp}});
}

// A product using two of the listed ingredients still has each recipe line summed once, because
// the list is tested in a subquery and not joined. A join there would multiply the lines and so
// the cost.
void AtualizaPrecoCustoMateriaisPelaComposicao(const QList<int>& composicoes, Connection& c)
{
    if (composicoes.isEmpty())
        return;
    c.execPrepared(
        QStringLiteral("update materiais m "
                       "   set mat_006 = r.custo, "
                       "       mat_018 = (m.mat_008 / (coalesce(m.mat_012, 0) + r.custo) - 1) * 100 "
                       "  from (select mc.id_material, ") + kCustoReceita + QStringLiteral(" as custo ") + kReceita +
            QStringLiteral("         where mc.id_empresa = :emp "
                           "           and mc.id_material in (select u.id_material from materiais_composicao u "
                           "                                   where u.id_composicao = any(:ids::int[]) and u.id_empresa = :emp) "
                           "         group by mc.id_material) r "
                           " where m.mat_001 = r.id_material and m.emp_001 = :emp "
                           "   and m.mat_008 > 0 and coalesce(m.mat_012, 0) + r.custo > 0"),
        {{QStringLiteral("ids"), listaIds(composicoes)}, {QStringLiteral("emp"), RecProj.iEmp}});
}

double ObterCustoComposicao(int id_material)
{
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select ") + kCustoReceita + kReceita +
            QStringLiteral(" where mc.id_material = :id and mc.id_empresa = :emp"),
        {{QStringLiteral("id"), id_material}, {QStringLiteral("emp"), RecProj.iEmp}});
    // An aggregate without group by returns one row even when no line matches, so there is a value
    // to read here.
    return r.value(0, 0).toDouble();
}

}  // namespace qvx
