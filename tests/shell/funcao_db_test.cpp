/*
 * Runs the data-access routines against a PostgreSQL test database and checks both what they
 * return and what they leave in the tables. Before each test the fixture empties the stock and
 * company tables, inserts two companies and sets company 1 as the login, so the expected keys and
 * counts are exact. Values travel as bound parameters, while table and column names are checked
 * against the schema, and refusals arrive as db::DbError with an SQLSTATE. The last tests cover
 * nested transactions and two threads that insert keys through connections of their own.
 */
#include <QSet>
#include <gtest/gtest.h>
#include <thread>

#include "shell/funcao_db.h"
#include "shell/rec_proj.h"
#include "support/scripted_prompt.h"
#include "support/test_database.h"

namespace qvx {
namespace {

using test::execSql;

class DataAccess : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::testConnection();
        // Stock rows go first, because a foreign key refuses to delete a company they still refer
        // to.
        execSql(QStringLiteral("delete from setor_estoque_material; delete from empresas;"));
        // The two companies differ in the negative stock flag, so a lookup that ignored its
        // company argument would show.
        execSql(QStringLiteral("insert into empresas (emp_001, emp_002, config_vende_estoque_negativo) values "
                               "(1, 'Empresa Um', true), (2, 'Empresa Dois', false)"));
        // The whole record is reset before the company is set, so nothing of the login left by an
        // earlier test remains.
        RecProj = Projeto{};
        RecProj.iEmp = 1;
    }
};

TEST_F(DataAccess, NovoIdStartsAtOneForAnEmptyTableCompanyOrParent)
{
    execSql(QStringLiteral("delete from setor_estoque_material"));
    EXPECT_EQ(NovoId("setor_estoque_material", "id_material", 1, "id_empresa"), 1);  // empty table

    execSql(QStringLiteral("insert into setor_estoque_material values (7, 1, 1, 0), (9, 2, 1, 0)"));
    // The next key is the highest one plus one, within the company: 7 and 9 give 10.
    EXPECT_EQ(NovoId("setor_estoque_material", "id_material", 1, "id_empresa"), 10);
    EXPECT_EQ(NovoId("setor_estoque_material", "id_material", 2, "id_empresa"), 1);  // empty company
    EXPECT_EQ(NovoId("setor_estoque_material", "id_material", 1, "id_empresa", " id_setor = :setor ",
                     {{"setor", 3}}),
              1);  // parent without children
    // The filter narrows the search to sector 1, whose only key is 7, so the result is 8 although
    // 9 exists in sector 2.
    EXPECT_EQ(NovoId("setor_estoque_material", "id_material", 1, "id_empresa", " id_setor = :setor ",
                     {{"setor", 1}}),
              8);
    // With the literal 1 as the column, company 1 matches each row. The highest of the keys 1 and
    // 2 gives 3.
    EXPECT_EQ(NovoId("empresas", "emp_001", 1, "1"), 3);  // a global table: literal company column
}

TEST_F(DataAccess, NovoIdBlankFilterActsAsNone)
{
    execSql(QStringLiteral("insert into setor_estoque_material values (4, 1, 1, 0)"));
    EXPECT_EQ(NovoId("setor_estoque_material", "id_material", 1, "id_empresa", "   "), 5);
    EXPECT_EQ(NovoId("setor_estoque_material", "id_material", 1, "id_empresa", ""), 5);
}

TEST_F(DataAccess, NamesOutsideTheSchemaAreRefused)
{
    const QString hostile = QStringLiteral("empresas; drop table empresas");
    // One bad name for each position: table, key column, company column, search column and insert
    // target. Names cannot be bound as SQL parameters, so they must be refused before they become
    // part of a statement.
    for (const auto& call : std::initializer_list<std::function<void()>>{
             [&] { NovoId(hostile, "emp_001", 1, "1"); },
             [&] { NovoId("empresas", "emp_001) from empresas --", 1, "1"); },
             [&] { NovoId("empresas", "emp_001", 1, "emp_001 or true"); },
             [&] { Exists_Record(test::testConnection(), "empresas", {"nao_existe"}, {1}); },
             [&] { insereClientDataSet({{"emp_001"}, {}}, hostile); },
         }) {
        try {
            call();
            ADD_FAILURE() << "accepted a name outside the schema";
        } catch (const db::DbError& e) {
            // 42602 is PostgreSQL's code for an invalid name.
            EXPECT_EQ(e.sqlstate(), "42602");
        }
    }
    QVariant n;
    // Both companies are still there, so the table survived the refused calls unchanged.
    ASSERT_TRUE(BuscaCampo(n, "select count(*) from empresas"));
    EXPECT_EQ(n.toInt(), 2);
}

TEST_F(DataAccess, BuscaCampoWarnsOnlyWhenAsked)
{
    test::PromptScope prompt;
    QString text = QStringLiteral("antigo");
    EXPECT_FALSE(BuscaCampo(text, "select emp_002 from empresas where emp_001 = 99", "Empresa", false));
    EXPECT_TRUE(prompt->calls().isEmpty());
    // The old text is cleared when no row is found, even if no warning was asked for.
    EXPECT_TRUE(text.isEmpty());

    EXPECT_FALSE(BuscaCampo(text, "select emp_002 from empresas where emp_001 = 99", "Empresa", true));
    ASSERT_EQ(prompt->calls().size(), 1);
    EXPECT_EQ(prompt->calls()[0].text, QStringLiteral("Empresa não encontrada(o)!"));
    EXPECT_EQ(prompt->calls()[0].title, QStringLiteral("Atenção"));
    EXPECT_EQ(prompt->calls()[0].icon, PromptIcon::Aviso);

    EXPECT_TRUE(BuscaCampo(text, "select emp_002 from empresas where emp_001 = :id", "Empresa", true, {{"id", 2}}));
    EXPECT_EQ(text, QStringLiteral("Empresa Dois"));
}

TEST_F(DataAccess, BuscaCampoOutValuesOnNoRow)
{
    const QString none = QStringLiteral("select emp_001 from empresas where false");
    int i = 42;
    double d = 1.5;
    bool b = true;
    QDateTime t(QDate(2026, 1, 2), QTime(3, 4));
    QVariant v = 7;
    QString s = QStringLiteral("x");
    EXPECT_FALSE(BuscaCampo(i, none));
    EXPECT_FALSE(BuscaCampo(d, none));
    EXPECT_FALSE(BuscaCampo(b, none));
    EXPECT_FALSE(BuscaCampo(t, none));
    EXPECT_FALSE(BuscaCampo(v, none));
    EXPECT_FALSE(BuscaCampo(s, none));
    // With no row, the int, double, bool and date keep what the caller had in them, while the
    // QVariant becomes invalid and the string empty. Callers have to look at the returned bool to
    // tell a kept value from one that was read.
    EXPECT_EQ(i, 42);
    EXPECT_EQ(d, 1.5);
    EXPECT_TRUE(b);
    EXPECT_EQ(t, QDateTime(QDate(2026, 1, 2), QTime(3, 4)));
    EXPECT_FALSE(v.isValid());
    EXPECT_TRUE(s.isEmpty());

    // The numeric comes back with its three decimals, not rounded to cents.
    EXPECT_TRUE(BuscaCampo(d, "select 2.675::numeric"));
    EXPECT_EQ(d, 2.675);
    EXPECT_TRUE(BuscaCampo(t, "select timestamp '2026-12-14 15:09:07'"));
    EXPECT_EQ(t, QDateTime(QDate(2026, 12, 14), QTime(15, 9, 7)));
    // The return value says that a row was found; the false of the column goes into b, which was
    // true until here.
    EXPECT_TRUE(BuscaCampo(b, "select config_vende_estoque_negativo from empresas where emp_001 = 2"));
    EXPECT_FALSE(b);
}

TEST_F(DataAccess, QuotesAndRepeatedNamesAreBound)
{
    // Quotes, a semicolon and a comment marker must come back character for character, which holds
    // only if the text is bound and not pasted into the SQL.
    const QString name = QStringLiteral("D'Ávila \"Bar\" '; drop table empresas; --");
    EXPECT_EQ(ExecutaComandoSQL("update empresas set emp_002 = :nome, emp_003 = :nome where emp_001 = :id",
                                Params{{"nome", name}, {"id", 1}}),
              1);
    QString back;
    ASSERT_TRUE(BuscaCampo(back, "select emp_002 || '|' || emp_003 from empresas where emp_001 = 1"));
    EXPECT_EQ(back, name + "|" + name);

    // positional binding: element i goes to the i-th name, a repeated name takes one value
    EXPECT_EQ(ExecutaComandoSQL("update empresas set emp_013 = :fone, emp_014 = :fone where emp_001 = :id",
                                QVariant(QVariantList{"(11) 1234", 2})),
              1);
    // Three placeholders but two names: the first value fills both :fone columns and the second
    // goes to :id, so the same number is read twice.
    ASSERT_TRUE(BuscaCampo(back, "select emp_013 || emp_014 from empresas where emp_001 = 2"));
    EXPECT_EQ(back, "(11) 1234(11) 1234");

    // a single value goes to the first parameter
    EXPECT_EQ(ExecutaComandoSQL("update empresas set emp_005 = 'x' where emp_001 = :id", QVariant(2)), 1);
    // A statement that matches no row returns 0 and raises nothing.
    EXPECT_EQ(ExecutaComandoSQL("update empresas set emp_005 = 'x' where emp_001 = :id", QVariant(99)), 0);
}

TEST_F(DataAccess, ServerRefusalsReachTheCallerWithTheirSqlstate)
{
    // This stock row belongs to company 2, so the delete below violates the foreign key.
    execSql(QStringLiteral("insert into setor_estoque_material values (1, 1, 2, 5)"));
    try {
        ExecutaComandoSQL("delete from empresas where emp_001 = 2");
        FAIL() << "the foreign key did not refuse";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.sqlstate(), "23503");
        EXPECT_TRUE(e.isForeignKeyViolation());
    }
    try {
        ExecutaComandoSQL("selec 1");
        FAIL() << "a syntax error was accepted";
    } catch (const db::DbError& e) {
        // 42601 is PostgreSQL's code for a syntax error.
        EXPECT_EQ(e.sqlstate(), "42601");
    }
}

TEST_F(DataAccess, ConsultaLeavesTheQueryOpen)
{
    Query q;
    // False means that no row came back, not that the query failed: it stays open and can be asked
    // for its state.
    EXPECT_FALSE(ExecutaConsultaSQL(q, "select * from empresas where emp_001 = :id", {{"id", 99}}));
    EXPECT_TRUE(q.isActive());
    EXPECT_TRUE(q.isEmpty());
    EXPECT_TRUE(q.eof());

    ASSERT_TRUE(ExecutaConsultaSQL(q, "select emp_001, emp_002 from empresas order by emp_001"));
    QStringList names;
    // The column was selected in lower case, so the lookup by field name ignores case. An unknown
    // name throws, as checked below.
    for (q.first(); !q.eof(); q.next())
        names << q.fieldByName("EMP_002").asString();
    EXPECT_EQ(names, QStringList({"Empresa Um", "Empresa Dois"}));
    EXPECT_THROW(q.fieldByName("nao_existe"), db::DbError);
}

TEST_F(DataAccess, ExistsRecordMatchesEveryPairAndTheExtraSql)
{
    auto& c = test::testConnection();
    EXPECT_TRUE(Exists_Record(c, "empresas", {"emp_001", "emp_002"}, {1, "Empresa Um"}));
    // Both values exist in the table but in different rows, so the pairs must all match within one
    // row.
    EXPECT_FALSE(Exists_Record(c, "empresas", {"emp_001", "emp_002"}, {1, "Empresa Dois"}));
    // The extra SQL is appended to the condition and therefore brings its own leading and. Company
    // 1 has the flag set to true, so no row is left.
    EXPECT_FALSE(Exists_Record(c, "empresas", {"emp_001"}, {1}, " and config_vende_estoque_negativo = false"));
}

TEST_F(DataAccess, StockLookupIsScopedByTheLoginCompany)
{
    auto& c = test::testConnection();
    // A product without a stock row counts as 0.
    EXPECT_EQ(LocalizaEstoque(c, 5), 0.0);
    execSql(QStringLiteral("insert into setor_estoque_material values (5, 1, 2, 80)"));
    // LocalizaEstoque takes no company argument; it uses the one in RecProj, so the 80 units of
    // company 2 stay out.
    EXPECT_EQ(LocalizaEstoque(c, 5), 0.0);  // same product id of another company
    execSql(QStringLiteral("insert into setor_estoque_material values (5, 1, 1, 12.5)"));
    EXPECT_EQ(LocalizaEstoque(c, 5), 12.5);

    EXPECT_TRUE(ConfigEstoqueMenorZero(c, 1));
    EXPECT_FALSE(ConfigEstoqueMenorZero(c, 2));
    // An unknown company is treated as not allowing negative stock.
    EXPECT_FALSE(ConfigEstoqueMenorZero(c, 99));
}

TEST_F(DataAccess, InsereClientDataSetCopiesEveryRow)
{
    // The first list holds the column names and the second the rows. Without rows nothing is
    // inserted and the result is false.
    MemTable empty{{"id_material", "id_setor", "id_empresa", "quantidade"}, {}};
    EXPECT_FALSE(insereClientDataSet(empty, "setor_estoque_material"));

    MemTable rows = empty;
    // The invalid QVariant is to be stored as NULL, so the count below accepts either NULL or 2.5
    // and must find both rows.
    rows.rows = {{1, 1, 1, 2.5}, {2, 1, 1, QVariant()}};
    EXPECT_TRUE(insereClientDataSet(rows, "setor_estoque_material"));
    int count = 0;
    ASSERT_TRUE(BuscaCampo(count, "select count(*) from setor_estoque_material where quantidade is null or quantidade = 2.5"));
    EXPECT_EQ(count, 2);
}

TEST_F(DataAccess, DataServerIsTheServersClockToTheSecond)
{
    const QDateTime server = DataServer();
    QDateTime expected;
    ASSERT_TRUE(BuscaCampo(expected, "select localtimestamp(0)"));
    // The two readings are separate queries and the second may change between them, so a
    // difference of one second is allowed.
    EXPECT_LE(std::abs(server.secsTo(expected)), 1);
    EXPECT_EQ(server.time().msec(), 0);
}

TEST_F(DataAccess, TransactionsRollBackUnlessCommitted)
{
    auto& c = test::testConnection();
    {
        db::Transaction outer(c);
        ExecutaComandoSQL("update empresas set emp_003 = 'fora' where emp_001 = 1");
        {
            db::Transaction inner(c);
            ExecutaComandoSQL("update empresas set emp_003 = 'dentro' where emp_001 = 1");
        }  // inner rolled back to its savepoint
        // Only the outer update is left to commit, as the inner one was undone, so the column
        // reads fora.
        outer.commit();
    }
    QString s;
    BuscaCampo(s, "select emp_003 from empresas where emp_001 = 1");
    EXPECT_EQ(s, "fora");
    {
        // This transaction goes out of scope without a commit, so its update is undone and the
        // earlier value stays.
        db::Transaction t(c);
        ExecutaComandoSQL("update empresas set emp_003 = 'perdido' where emp_001 = 1");
    }
    BuscaCampo(s, "select emp_003 from empresas where emp_001 = 1");
    EXPECT_EQ(s, "fora");
}

// Two terminals take keys for the same table at the same moment; every insert lands
// with a key of its own.
TEST_F(DataAccess, ConcurrentNovoIdNeverStoresTheSameKeyTwice)
{
    constexpr int kPerTerminal = 40;
    // Each thread opens a connection of its own, as two terminals would, and appends to a list
    // that no other thread touches.
    auto terminal = [](const QString& tag, QList<int>* keys) {
        db::Connection c;
        c.open(test::testDatabaseSettings());
        for (int i = 0; i < kPerTerminal; ++i) {
            // The key is taken and the row inserted within one call, on the same connection, and
            // the key used is returned.
            keys->append(InsereComNovoId(
                "empresas", "emp_001", 1, "1",
                [&](int id) {
                    c.exec("insert into empresas (emp_001, emp_002) values (:id, :nome)",
                           {{"id", id}, {"nome", tag}});
                },
                {}, {}, c));
        }
    };
    QList<int> a, b;
    std::thread t1(terminal, QStringLiteral("A"), &a);
    std::thread t2(terminal, QStringLiteral("B"), &b);
    // Both threads must have ended before their lists are read and the rows counted.
    t1.join();
    t2.join();
    int stored = 0, distinct = 0;
    BuscaCampo(stored, "select count(*) from empresas where emp_002 in ('A', 'B')");
    BuscaCampo(distinct, "select count(distinct emp_001) from empresas where emp_002 in ('A', 'B')");
    EXPECT_EQ(stored, 2 * kPerTerminal);
    EXPECT_EQ(distinct, 2 * kPerTerminal);
    // The returned keys are checked as well as the stored ones: 40 from each thread must unite to
    // 80 distinct values, since a set drops repeats.
    QSet<int> all(a.begin(), a.end());
    all.unite(QSet<int>(b.begin(), b.end()));
    EXPECT_EQ(all.size(), 2 * kPerTerminal);
}

}  // namespace
}  // namespace qvx
