/*
 * Runs SQL through exec and through execPrepared and checks that both give the same rows and
 * errors, that a statement is prepared once and then costs one round trip, that generic plans
 * still use the indexes, and that a lost session prepares its statements again. Outcomes are
 * turned into strings so that rows and errors compare alike. Except for the last test's own
 * connection, the tests share the one from testConnection(), and prepared statements and session
 * settings stay on it from test to test. Counters are therefore compared as differences, and a
 * changed setting is put back.
 */
#include <gtest/gtest.h>

#include "shell/db/connection.h"
#include "shell/db/db_error.h"
#include "support/test_database.h"

namespace qvx {
namespace {

using db::Connection;
using db::DbError;
using db::Params;

// What a statement gave back, cell by cell, or the error it raised: the two ways of running
// it must agree on both.
QString desfecho(const std::function<db::Result()>& roda)
{
    try {
        // A single row holding 5 and a null reads "linhas=1 afetadas=1|5|<null>" when one row was
        // affected. Marking nulls keeps them apart from empty texts, which would otherwise look
        // equal.
        const db::Result r = roda();
        QString s = QStringLiteral("linhas=%1 afetadas=%2").arg(r.rowCount()).arg(r.rowsAffected());
        for (int i = 0; i < r.rowCount(); ++i)
            for (int j = 0; j < r.columnCount(); ++j)
                s += QLatin1Char('|') + (r.isNull(i, j) ? QStringLiteral("<null>") : r.text(i, j));
        return s;
    } catch (const DbError& e) {
        // The message is part of the outcome as well as the SQLSTATE, so the two ways of running
        // must agree on the wording too. An exception of another type is not caught and fails the
        // test.
        return QStringLiteral("erro %1: %2").arg(e.sqlstate(), e.message());
    }
}

class ConsultasPreparadas : public ::testing::Test {
protected:
    // The table is made anew before each test, so no test sees rows left by another one.
    void SetUp() override
    {
        test::testConnection();
        test::execSql(QStringLiteral(
            "drop table if exists prep_teste; "
            "create table prep_teste (id integer primary key, nome text, valor numeric(12,2), dia date, "
            "  ativo boolean, dados bytea)"));
    }
    Connection& c() { return test::testConnection(); }
};

TEST_F(ConsultasPreparadas, SameRowsAndErrorsAsTheUnpreparedStatement)
{
    struct Caso {
        const char* sql;
        Params params;
    };
    // The length is given because the first byte is zero: built from the literal alone, the array
    // would end there and be empty.
    const QByteArray binario("\x00\x01\xff", 3);
    // The order matters, because later cases use rows left by earlier ones: the third insert fails
    // only because id 1 exists, and the update finds just that active row. The quotes and the drop
    // table inside the name must arrive as plain text, and 1234.565 brings the column's rounding
    // to two decimals into the comparison.
    const QList<Caso> casos = {
        {"insert into prep_teste values (:id, :nome, :valor, :dia, :ativo, :dados) returning *",
         {{"id", 1}, {"nome", "D'Ávila \"x\" ; drop table prep_teste"}, {"valor", 1234.565},
          {"dia", QDate(2026, 2, 28)}, {"ativo", true}, {"dados", binario}}},
        {"insert into prep_teste values (:id, :nome, :valor, :dia, :ativo, :dados) returning *",
         {{"id", 2}, {"nome", QVariant()}, {"valor", QVariant()}, {"dia", QVariant()}, {"ativo", false},
          {"dados", QVariant()}}},
        {"insert into prep_teste values (:id, :nome, :valor, :dia, :ativo, :dados) returning *",
         {{"id", 1}, {"nome", "outra"}, {"valor", 1}, {"dia", QDate(2026, 1, 1)}, {"ativo", true},
          {"dados", QVariant()}}},  // duplicate key
        {"select id, nome, valor, dia, ativo, encode(dados, 'hex') from prep_teste where id = :id", {{"id", 1}}},
        {"select id, nome from prep_teste where nome is not distinct from :nome order by id", {{"nome", QVariant()}}},
        {"select id from prep_teste where id = :id", {{"id", "abc"}}},           // 22P02
        {"select 1 / :zero", {{"zero", 0}}},                                      // 22012
        {"select nao_existe from prep_teste where id = :id", {{"id", 1}}},       // 42703
        {"select id from prep_teste where nome = :nome", {{"nome", QString(QChar(0))}}},  // 22021
        {"select id from prep_teste where nome = :nome and id = :id", {{"nome", "x"}}},  // 42P02
        {"update prep_teste set valor = valor + :soma where ativo = :ativo", {{"soma", 0.1}, {"ativo", true}}},
        {"delete from prep_teste where id = :id", {{"id", 99}}},
    };
    // Each statement runs unprepared on one table and prepared on a copy of it, in the same order.
    for (int vez = 0; vez < 2; ++vez) {
        // In the first pass execPrepared meets these statements for the first time; in the second
        // it can reuse what it prepared, so both paths are compared with exec.
        test::execSql(QStringLiteral("delete from prep_teste"));
        QStringList semPreparar, preparadas;
        for (const Caso& caso : casos)
            semPreparar << desfecho([&] { return c().exec(QString::fromUtf8(caso.sql), caso.params); });
        // Without emptying the table again, the first insert would hit the id 1 left by the
        // unprepared run and the outcomes would differ.
        test::execSql(QStringLiteral("delete from prep_teste"));
        for (const Caso& caso : casos)
            preparadas << desfecho([&] { return c().execPrepared(QString::fromUtf8(caso.sql), caso.params); });
        ASSERT_EQ(semPreparar.size(), preparadas.size());
        for (int i = 0; i < semPreparar.size(); ++i)
            EXPECT_EQ(preparadas[i], semPreparar[i]) << casos[i].sql << " (vez " << vez << ")";
        // Equal outcomes could still be equally wrong, so two known errors are pinned: index 2 is
        // the repeated id 1 and index 6 the division by zero.
        EXPECT_TRUE(preparadas[2].startsWith("erro 23505")) << preparadas[2].toStdString();
        EXPECT_TRUE(preparadas[6].startsWith("erro 22012")) << preparadas[6].toStdString();
    }
}

TEST_F(ConsultasPreparadas, PreparedOnceThenOneRoundTripEach)
{
    // This text must not be run prepared by another test on the shared connection, or the first
    // call below would need no prepare and the count of 2 would fail.
    const QString sql = QStringLiteral("select count(*) from prep_teste where id = :id");
    const quint64 preparadas = c().preparations();
    const quint64 antes = c().roundTrips();
    c().execPrepared(sql, {{"id", 1}});
    EXPECT_EQ(c().roundTrips() - antes, 2u);  // prepare + execute
    for (int i = 0; i < 10; ++i) {
        const quint64 idas = c().roundTrips();
        c().execPrepared(sql, {{"id", i}});
        EXPECT_EQ(c().roundTrips() - idas, 1u);
    }
    // Eleven runs with changing values of id add one preparation: the statement is recognised by
    // its text, not by its parameters.
    EXPECT_EQ(c().preparations() - preparadas, 1u);
}

// The hot statements are prepared once and run with a plan made for any value (a generic
// plan): that plan must still reach the rows through their index.
TEST_F(ConsultasPreparadas, GenericPlansOfTheHotStatementsUseTheirIndexes)
{
    // The planner prefers a sequential scan on small tables, so there are 5000 products and 2000
    // sales of 3 items each, and analyze gives it current statistics. Product 42 gets the code
    // '789' plus '0000000042', the one looked up below.
    test::execSql(QStringLiteral(
        "insert into empresas (emp_001, emp_002) values (7001, 'Planos') on conflict do nothing;"
        "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 7001, 'UNIDADE', 'UN') "
        "  on conflict do nothing;"
        "insert into materiais (mat_001, emp_001, mat_004, mat_003, mat_008, uni_001, sit_001) "
        "  select n, 7001, '789' || lpad(n::text, 10, '0'), 'PRODUTO ' || n, 1, 1, 4 "
        "    from generate_series(1, 5000) n;"
        "insert into venda (ven_001, emp_001, ven_024) select n, 7001, 'P' from generate_series(1, 2000) n;"
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002) "
        "  select 7001, v, i, 1 + (v * 3 + i) % 5000, 1 from generate_series(1, 2000) v, generate_series(1, 3) i;"
        "analyze materiais; analyze vendaitem; analyze venda"));
    struct Plano {
        // The arguments follow the order in which the named parameters first appear in the text:
        // the last statement names :venda before :emp, hence (1, 7001).
        const char* sql;
        const char* argumentos;
        const char* indice;
    };
    const QList<Plano> planos = {
        {"select m.mat_001 from materiais m where m.emp_001 = :emp and trim(leading '0' from m.mat_004) = :codigo "
         "and m.sit_001 in (:ativa, :inativa)",
         "(7001, '7890000000042', 4, 5)", "materiais_codigo_sem_zeros"},
        {"select i.ite_001, m.mat_003 from vendaitem i join materiais m on m.mat_001 = i.mat_001 "
         "and m.emp_001 = i.emp_001 where i.emp_001 = :emp and i.ven_001 = :venda order by i.ite_001",
         "(7001, 1)", "vendaitem_pkey"},
        {"select sit_001 from venda where ven_001 = :venda and emp_001 = :emp", "(1, 7001)", "venda_pkey"},
    };
    // Left to itself, PostgreSQL plans the first few executions for their actual values, and
    // explain would show those plans. The setting belongs to the session, which other tests share,
    // so it is reset at the end.
    c().exec(QStringLiteral("set plan_cache_mode = force_generic_plan"));
    for (const Plano& p : planos) {
        // explain execute needs the name the statement has on the server, so the connection is
        // asked for it.
        const QByteArray nome = c().preparedName(QString::fromUtf8(p.sql));
        const db::Result r = c().exec(QStringLiteral("explain execute %1%2")
                                          .arg(QString::fromLatin1(nome), QString::fromLatin1(p.argumentos)));
        QString plano;
        for (int i = 0; i < r.rowCount(); ++i)
            plano += r.text(i, 0) + QLatin1Char('\n');
        EXPECT_TRUE(plano.contains(QLatin1String(p.indice))) << p.sql << "\n" << plano.toStdString();
        // The join could find its items through vendaitem_pkey and still read the whole product
        // table, which the check for the index name alone would miss.
        EXPECT_FALSE(plano.contains(QLatin1String("Seq Scan on materiais"))) << plano.toStdString();
    }
    c().exec(QStringLiteral("reset plan_cache_mode"));
}

TEST_F(ConsultasPreparadas, ALostSessionPreparesItsStatementsAgain)
{
    // A connection of its own, so that losing it leaves the other tests' connection alone.
    Connection propria;
    propria.open(test::testDatabaseSettings());
    const QString sql = QStringLiteral("select :a::int + 1");
    EXPECT_EQ(propria.execPrepared(sql, {{"a", 1}}).value(0, 0).toInt(), 2);

    // The server forgot every prepared statement: outside a transaction it is prepared again
    // at once; inside one the failure is reported and the next attempt works.
    propria.exec(QStringLiteral("deallocate all"));
    EXPECT_EQ(propria.execPrepared(sql, {{"a", 2}}).value(0, 0).toInt(), 3);
    propria.exec(QStringLiteral("deallocate all"));
    {
        // An error aborts the whole transaction in PostgreSQL, so preparing again inside it would
        // be refused too. The block ends the transaction before the next attempt.
        db::Transaction t(propria);
        EXPECT_THROW(propria.execPrepared(sql, {{"a", 3}}), DbError);
    }
    EXPECT_EQ(propria.execPrepared(sql, {{"a", 3}}).value(0, 0).toInt(), 4);

    // The server process ends under the connection: the connection opens again by itself and
    // prepares the statement on its new session.
    const int processo = propria.exec(QStringLiteral("select pg_backend_pid()")).value(0, 0).toInt();
    // The process number was read through propria, but the order to end it goes over the shared
    // connection, so propria learns of the loss only at its next call.
    test::execSql(QStringLiteral("select pg_terminate_backend(%1)").arg(processo));
    const quint64 antes = propria.preparations();
    EXPECT_EQ(propria.execPrepared(sql, {{"a", 4}}).value(0, 0).toInt(), 5);
    EXPECT_EQ(propria.preparations() - antes, 1u);
    EXPECT_NE(propria.serverProcess(), processo);
}

}  // namespace
}  // namespace qvx
