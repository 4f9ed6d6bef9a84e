#include <gtest/gtest.h>

#include "shell/funcao_db.h"
#include "shell/postings/caixa_item.h"
#include "shell/rec_proj.h"
#include "support/dados_negocio.h"
#include "support/test_database.h"

namespace qvx {
namespace {

using test::execSql;
using test::inteiro;
using test::texto;

class CaixaItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::testConnection();
        test::empresasLimpas();
        execSql(QStringLiteral("insert into caixa (id_caixa, id_empresa, id_situacao, terminal) values "
                               "  (1, 1, 4, 'CAIXA01'), (2, 1, 1, 'CAIXA01'), (1, 2, 4, 'OUTRA');"));
    }

    static CaixaItem linha(int caixa, const char* tipo, const char* classificacao, double valor)
    {
        CaixaItem l;
        l.id_caixa = caixa;
        l.tipo_mov = QString::fromLatin1(tipo);
        l.classificacao_mov = QString::fromLatin1(classificacao);
        l.valor = valor;
        l.id_formapgto = 1;
        return l;
    }
    static QString descreve(int caixa, int item)
    {
        return texto(QStringLiteral("select concat_ws('|', tipo_movimento, classificacao, valor, observacao, "
                                    "coalesce(id_formapgto::text, 'null'), coalesce(id_venda, 0), "
                                    "coalesce(id_encerravenda, 0), coalesce(item_encerravenda, 0), antecipado, "
                                    "coalesce(id_cpagar, 0), coalesce(id_creceber, 0)) "
                                    "from caixaitem where id_caixa = :c and item = :i and id_empresa = 1"),
                     {{"c", caixa}, {"i", item}});
    }
};

TEST_F(CaixaItemTest, LinesAreNumberedPerSessionFromOne)
{
    EXPECT_EQ(InserirCaixaItem(linha(1, "e", "V", 10)), 1);
    EXPECT_EQ(InserirCaixaItem(linha(1, "S", "R", 5)), 2);
    execSql(QStringLiteral("insert into caixa (id_caixa, id_empresa, id_situacao, terminal) values (3, 1, 4, 'CAIXA02')"));
    EXPECT_EQ(InserirCaixaItem(linha(3, "E", "S", 1)), 1);  // another session starts again
    // a session no longer open takes no line
    EXPECT_THROW(InserirCaixaItem(linha(2, "E", "S", 1)), CaixaNaoAberto);
    EXPECT_EQ(inteiro("select count(*) from caixaitem where id_caixa = 2"), 0);
    RecProj.iEmp = 2;
    EXPECT_EQ(InserirCaixaItem(linha(1, "E", "S", 1)), 1);  // the same session number of another company

    // zero references are NULL, the form is stored as given (0 included), the time is the server's
    EXPECT_EQ(descreve(1, 1), "E|V|10.00||1|0|0|0|f|0|0");
    EXPECT_TRUE(test::nulo("select id_venda from caixaitem where id_caixa = 1 and item = 1 and id_empresa = 1"));
    EXPECT_LE(std::abs(test::momento("select data from caixaitem where id_caixa = 1 and item = 1 and id_empresa = 1")
                           .secsTo(DataServer())),
              2);
    RecProj.iEmp = 1;
    CaixaItem semForma = linha(1, "E", "C", 3);
    semForma.id_formapgto = 0;
    InserirCaixaItem(semForma);
    semForma.id_formapgto.reset();
    InserirCaixaItem(semForma);
    EXPECT_EQ(texto("select string_agg(coalesce(id_formapgto::text, 'null'), ',' order by item) from caixaitem "
                    "where id_caixa = 1 and id_empresa = 1 and item > 2"),
              "0,null");
}

TEST_F(CaixaItemTest, AFailedLineInsideACallersTransactionLeavesTheCallerItsWork)
{
    Connection& c = db::mainConnection();
    CaixaItem recusada = linha(1, "XX", "V", 10);  // a direction the column cannot hold
    {
        // a caller that catches the failure and carries on: its own line stays, and the
        // refused one takes no number
        db::Transaction t(c);
        EXPECT_EQ(InserirCaixaItem(linha(1, "E", "V", 10)), 1);
        EXPECT_THROW(InserirCaixaItem(recusada), db::DbError);
        EXPECT_EQ(InserirCaixaItem(linha(1, "S", "R", 4)), 2);
        t.commit();
    }
    EXPECT_EQ(texto("select string_agg(item || tipo_movimento, ',' order by item) from caixaitem "
                    "where id_caixa = 1 and id_empresa = 1"),
              "1E,2S");

    // alone, a refused line leaves nothing and the next takes the next number
    EXPECT_THROW(InserirCaixaItem(recusada), db::DbError);
    EXPECT_EQ(InserirCaixaItem(linha(1, "E", "S", 1)), 3);

    // inside a unit that stands or falls with its lines, the failure breaks the unit: the
    // caller rolls it back whole, its earlier line included
    {
        db::Transaction t(c);
        EXPECT_EQ(InserirCaixaItemNaUnidade(linha(1, "E", "V", 7)), 4);
        EXPECT_THROW(InserirCaixaItemNaUnidade(recusada), db::DbError);
        try {
            c.exec(QStringLiteral("select 1"));
            ADD_FAILURE() << "a transação deveria estar interrompida";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.sqlstate(), QStringLiteral("25P02"));
        }
    }
    EXPECT_EQ(inteiro("select count(*) from caixaitem where id_caixa = 1 and id_empresa = 1"), 3);
    EXPECT_EQ(InserirCaixaItemNaUnidade(linha(1, "E", "V", 7)), 4);
}

TEST_F(CaixaItemTest, ReversalClassificationTable)
{
    struct Case {
        const char* tipo;
        const char* classificacao;
        const char* estorno;
    } cases[] = {
        {"S", "R", "E|C"},  // a withdrawal comes back in as another credit
        {"E", "S", "S|D"},  // a supply goes out as another debit
        {"E", "V", "S|E"},  // a sale line is reversed as a sale reversal
        {"S", "D", "E|C"},
        {"E", "C", "S|D"},
    };
    for (const Case& c : cases) {
        const int item = InserirCaixaItem(linha(1, c.tipo, c.classificacao, 20));
        ASSERT_TRUE(EstornoCaixaItem(1, item, 1)) << c.tipo << c.classificacao;
        const QString estorno = texto("select tipo_movimento || '|' || classificacao from caixaitem "
                                      "where id_caixa = 1 and id_empresa = 1 and item = :i",
                                      {{"i", item + 1}});
        EXPECT_EQ(estorno, c.estorno) << c.tipo << c.classificacao;
    }
}

TEST_F(CaixaItemTest, ReversalTakesTheNextNumberAndCopiesTheLine)
{
    for (int i = 0; i < 4; ++i)
        InserirCaixaItem(linha(1, "E", "S", 1));
    CaixaItem venda = linha(1, "E", "V", 42.30);
    venda.id_formapgto = 3;
    venda.id_venda = 15;
    venda.id_encerravenda = 8;
    venda.item_encerravenda = 2;
    venda.antecipado = true;
    venda.id_cpagar = 4;
    venda.id_creceber = 6;
    venda.obs = QStringLiteral("pagamento");
    ASSERT_EQ(InserirCaixaItem(venda), 5);

    ASSERT_TRUE(EstornoCaixaItem(1, 5, 1));
    EXPECT_EQ(descreve(1, 6), "S|E|42.30|Estorno do movimento 5|3|15|8|2|t|4|6");
}

TEST_F(CaixaItemTest, ALineIsNeverReversedTwice)
{
    InserirCaixaItem(linha(1, "E", "V", 10));
    ASSERT_TRUE(EstornoCaixaItem(1, 1, 1));
    EXPECT_FALSE(EstornoCaixaItem(1, 1, 1));  // already reversed
    EXPECT_FALSE(EstornoCaixaItem(1, 2, 1));  // a reversal is not reversed in turn
    EXPECT_EQ(inteiro("select count(*) from caixaitem"), 2);
}

TEST_F(CaixaItemTest, NothingIsReversedOutsideAnOpenSession)
{
    execSql(QStringLiteral("insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, classificacao) "
                           "values (2, 1, 1, 'E', 10, 'V'), (1, 2, 1, 'E', 10, 'V')"));
    EXPECT_FALSE(EstornoCaixaItem(2, 1, 1));   // closed session
    EXPECT_FALSE(EstornoCaixaItem(1, 7, 1));   // no such line
    EXPECT_FALSE(EstornoCaixaItem(9, 1, 1));   // no such session
    EXPECT_EQ(inteiro("select count(*) from caixaitem"), 2);

    EXPECT_TRUE(EstornoCaixaItem(1, 1, 2));    // the company is the one given
    EXPECT_EQ(inteiro("select count(*) from caixaitem where id_empresa = 2"), 2);
}

}  // namespace
}  // namespace qvx
