// The point of sale's item grid, read after every scan, looks each product up by its key:
// its prepared statement's plan (the generic one a prepared statement settles on) reads the
// sale's items and one product per item, with no join (a merge) over the products, at 200
// and at 20,000 products alike. The plans are read from EXPLAIN.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <gtest/gtest.h>

#include "sales/pdv/item_pdv.h"
#include "shell/db/connection.h"
#include "support/dados_negocio.h"
#include "support/test_database.h"

namespace qvx {
namespace {

// Every node of the plan as "type[:relation][@SubPlan]", depth first.
void nos(const QJsonObject& no, QStringList& saida)
{
    QString texto = no.value("Node Type").toString();
    if (no.contains("Relation Name"))
        texto += QLatin1Char(':') + no.value("Relation Name").toString();
    if (no.value("Parent Relationship").toString() == QLatin1String("SubPlan"))
        texto += QStringLiteral("@SubPlan");
    saida << texto;
    for (const QJsonValue filho : no.value("Plans").toArray())
        nos(filho.toObject(), saida);
}

QStringList planoGenerico(db::Connection& c)
{
    const QByteArray nome = c.preparedName(pdv::SqlItensGradePdv());
    c.exec(QStringLiteral("set plan_cache_mode = force_generic_plan"));
    const db::Result r =
        c.exec(QStringLiteral("explain (format json) execute %1(1, 1)").arg(QString::fromLatin1(nome)));
    c.exec(QStringLiteral("reset plan_cache_mode"));
    QStringList saida;
    nos(QJsonDocument::fromJson(r.text(0, 0).toUtf8()).array().at(0).toObject().value("Plan").toObject(), saida);
    return saida;
}

TEST(GradeItensPdv, TheGridsStatementLooksEachProductUpByItsKeyWhateverTheNumberOfProducts)
{
    test::empresasLimpas();
    for (const int produtos : {200, 20000}) {
        test::execSql(
            QStringLiteral(
                "delete from vendaitem; delete from venda; delete from materiais where emp_001 = 1;"
                "insert into materiais (mat_001, emp_001, mat_004, mat_003, mat_008, sit_001)"
                "  select n, 1, '789' || lpad(n::text, 10, '0'), 'PRODUTO ' || n, 1 + n % 50, 4"
                "    from generate_series(1, %1) n;"
                "insert into venda (ven_001, emp_001, ven_024, sit_001) values (1, 1, 'P', 8);"
                "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001)"
                "  select 1, 1, n, n * 7, 1, 2, 2, 4 from generate_series(1, 10) n;"
                "analyze materiais; analyze vendaitem; analyze venda;")
                .arg(produtos));
        // a connection of its own: its plans are made against this size's statistics
        db::Connection c;
        c.open(test::testDatabaseSettings());
        const QStringList plano = planoGenerico(c);
        SCOPED_TRACE(
            QStringLiteral("%1 produtos: %2").arg(produtos).arg(plano.join(QStringLiteral(", "))).toStdString());
        // no join over the products: each item's product is looked up on its own
        EXPECT_FALSE(plano.contains(QStringLiteral("Merge Join")));
        EXPECT_FALSE(plano.contains(QStringLiteral("Hash Join")));
        EXPECT_FALSE(plano.contains(QStringLiteral("Nested Loop")));
        const QStringList materiais = plano.filter(QStringLiteral(":materiais"));
        ASSERT_EQ(materiais.size(), 1);
        EXPECT_TRUE(materiais[0].endsWith(QStringLiteral("@SubPlan"))) << materiais[0].toStdString();
        // by its key once there are more than a few pages of them (a table of a few pages is
        // read whole, as cheap)
        if (produtos > 1000) {
            EXPECT_TRUE(materiais[0].startsWith(QStringLiteral("Index Scan:")) ||
                        materiais[0].startsWith(QStringLiteral("Index Only Scan:")))
                << materiais[0].toStdString();
        }
        EXPECT_EQ(c.execPrepared(pdv::SqlItensGradePdv(), {{QStringLiteral("emp"), 1}, {QStringLiteral("venda"), 1}})
                      .rowCount(),
                  10);
    }
}

}  // namespace
}  // namespace qvx
