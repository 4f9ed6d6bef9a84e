// On 20,000 products the lookups that run at every scan and keystroke are served by an
// index, never by reading the whole table: the point of sale's code lookup and the
// product list's prefix and contains searches on description and code. The plans are
// read from EXPLAIN; nothing here is timed.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <gtest/gtest.h>

#include "registers/consulta_produto.h"
#include "shell/db/connection.h"
#include "support/dados_negocio.h"
#include "support/test_database.h"

namespace qvx {
namespace {

constexpr int kProducts = 20000;

struct Plan {
    QSet<QString> indexes;     // every index the plan reads
    QSet<QString> scannedWhole; // every table it reads whole
};

void collect(const QJsonObject& node, Plan& plan)
{
    if (node.value("Node Type").toString() == QLatin1String("Seq Scan"))
        plan.scannedWhole.insert(node.value("Relation Name").toString());
    if (node.contains("Index Name"))
        plan.indexes.insert(node.value("Index Name").toString());
    for (const QJsonValue child : node.value("Plans").toArray())
        collect(child.toObject(), plan);
}

Plan planOf(const QString& sql, const db::Params& params)
{
    const db::Result r = test::testConnection().exec(QStringLiteral("explain (format json) ") + sql, params);
    const QJsonDocument json = QJsonDocument::fromJson(r.text(0, 0).toUtf8());
    Plan plan;
    collect(json.array().at(0).toObject().value("Plan").toObject(), plan);
    return plan;
}

class PlanosDeBusca : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        test::empresasLimpas();
        // Barcodes of 13 digits starting with the country's 789; a second company with the
        // same products.
        test::execSql(QStringLiteral(
            "insert into materiais (mat_001, emp_001, mat_004, mat_003) "
            "  select n, e, '789' || translate(left(md5('codigo' || n), 10), 'abcdef', '123456'), "
            "         'PRODUTO ' || n || ' ' || md5(n::text) "
            "    from generate_series(1, %1) n, (values (1), (2)) as empresas (e) "
            "   where e = 1 or n <= %1 / 10;")
                          .arg(kProducts));
        // As autovacuum would soon after such a load: the trigram indexes' pending entries
        // merged and their statistics taken, which the planner weighs them by.
        test::execSql(QStringLiteral("vacuum analyze materiais"));
    }
};

TEST_F(PlanosDeBusca, EveryLookupOfTheProductsUsesAnIndex)
{
    struct Caso {
        const char* nome;
        QString sql;
        db::Params params;
        QSet<QString> indices;  // any of these will do
    };
    const auto lista = [](CampoBuscaProduto campo, const QString& texto, bool parcial) {
        const FiltroProdutos filtro = filtroProdutos(campo, texto, parcial);
        db::Params params = filtro.params;
        params.set(QStringLiteral("emp"), 1);
        return std::pair{QStringLiteral("select m.mat_001 from materiais m where m.emp_001 = :emp") + filtro.sql
                             + QStringLiteral(" order by m.mat_003"),
                         params};
    };
    const QSet<QString> descricao = {"materiais_descricao_prefixo", "materiais_descricao_trigramas"};
    const QSet<QString> codigo = {"materiais_codigo_prefixo", "materiais_codigo_trigramas"};
    std::vector<Caso> casos = {
        {"código sem zeros à esquerda no caixa",
         QStringLiteral("select m.mat_001 from materiais m "
                        " where m.emp_001 = :emp and trim(leading '0' from m.mat_004) = :codigo"),
         {{"emp", 1}, {"codigo", "12345"}},
         {"materiais_codigo_sem_zeros"}},
    };
    const struct {
        const char* nome;
        CampoBuscaProduto campo;
        const char* texto;
        bool parcial;
        QSet<QString> indices;
    } buscas[] = {
        {"descrição começando por", CampoBuscaProduto::Descricao, "produto 1234 ", false, descricao},
        {"descrição contendo", CampoBuscaProduto::Descricao, "1234 ", true, {"materiais_descricao_trigramas"}},
        {"código começando por", CampoBuscaProduto::Codigo, "7891234", false, codigo},
        {"código contendo", CampoBuscaProduto::Codigo, "1234", true, {"materiais_codigo_trigramas"}},
    };
    for (const auto& busca : buscas) {
        auto [sql, params] = lista(busca.campo, QString::fromUtf8(busca.texto), busca.parcial);
        casos.push_back({busca.nome, sql, params, busca.indices});
    }

    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const Plan plan = planOf(caso.sql, caso.params);
        EXPECT_FALSE(plan.scannedWhole.contains("materiais")) << caso.sql.toStdString();
        EXPECT_TRUE(plan.indexes.intersects(caso.indices))
            << caso.sql.toStdString() << "\níndices do plano: " << QStringList(plan.indexes.values()).join(", ").toStdString();
    }
}

}  // namespace
}  // namespace qvx
