// A foreign key's refusal told whole in Portuguese, on the server's real errors: the write
// that names a row another terminal removed (by the field the screen names, else by what the
// row is), and the delete of a row that others still use. None shows the server's text.

#include <QRegularExpression>
#include <gtest/gtest.h>

#include "shell/db/connection.h"
#include "shell/db/recusa_banco.h"
#include "shell/protecao.h"
#include "support/dados_negocio.h"
#include "support/test_database.h"

namespace qvx {
namespace {

db::DbError recusa(const QString& sql)
{
    try {
        test::testConnection().execScript(sql);
    } catch (const db::DbError& e) {
        return e;
    }
    ADD_FAILURE() << "accepted: " << sql.toStdString();
    return db::DbError(QString(), QString());
}

// No word of the server's own text.
bool soPortugues(const QString& texto)
{
    static const QRegularExpression ingles(QStringLiteral("\\b(violates|constraint|Key|table|referenced|present)\\b"));
    return !ingles.match(texto).hasMatch();
}

TEST(RecusaBanco, aForeignKeyRefusalNamesWhatIsMissingOrWhatStillUsesTheRowInPortuguese)
{
    test::empresasLimpas();
    test::execSql(
        QStringLiteral("create table tst_conta (id int primary key);"
                       "create table tst_lanc (id int primary key, id_conta int references tst_conta (id),"
                       "  id_contacorrente int, id_empresa int not null default 1);"
                       "insert into tst_conta values (1);"
                       "insert into contacorrente (id_contacorrente, id_empresa, saldo, agencia, conta, banco)"
                       "  values (1, 1, 0, '1', '1', 'B');"
                       "alter table tst_lanc add foreign key (id_contacorrente, id_empresa)"
                       "  references contacorrente (id_contacorrente, id_empresa);"
                       "insert into tst_lanc values (1, 1, 1);"));
    const QList<db::CampoGravado> campos{{QStringLiteral("id_contacorrente"), QStringLiteral("Conta bancária"), 9}};
    struct Caso {
        const char* sql;
        QList<db::CampoGravado> campos;
        const char* mensagem;
    } casos[] = {
        // named by the screen's field
        {"insert into tst_lanc values (2, 1, 9)", campos,
         "O registro de \"Conta bancária\" informado não existe mais: foi excluído em outro terminal."},
        // named by what the row is, when the screen names no field
        {"update tst_lanc set id_contacorrente = 9",
         {},
         "O registro de \"Conta bancária\" informado não existe mais: foi excluído em outro terminal."},
        {"insert into tst_lanc values (3, 5, null)",
         {},
         "O registro de \"outro cadastro\" informado não existe mais: foi excluído em outro terminal."},
        {"delete from tst_conta", {}, "O registro não pode ser excluído porque ainda é usado em \"outro cadastro\"."},
        {"delete from contacorrente",
         {},
         "O registro não pode ser excluído porque ainda é usado em \"outro cadastro\"."},
    };
    for (const Caso& c : casos) {
        const db::DbError e = recusa(QString::fromUtf8(c.sql));
        const QString texto = db::MensagemRecusaBanco(test::testConnection(), e, QStringLiteral("tst_lanc"), c.campos);
        EXPECT_EQ(texto, QString::fromUtf8(c.mensagem)) << c.sql;
        EXPECT_TRUE(soPortugues(texto)) << texto.toStdString();
        // a screen's message: what was not done, then the refusal
        EXPECT_EQ(db::MensagemFalhaGravacao(QStringLiteral("Não foi possível gravar. Nada foi gravado."), e,
                                            QStringLiteral("tst_lanc"), c.campos),
                  QStringLiteral("Não foi possível gravar. Nada foi gravado.\r\n") + QString::fromUtf8(c.mensagem));
    }
    EXPECT_EQ(test::testConnection().exec(QStringLiteral("select count(*) from tst_lanc")).value(0, 0).toInt(), 1);
}

// What the server stops on its own (a lock another terminal holds, a time limit, a deadlock)
// is told in Portuguese with what to do, on the server's real errors.
TEST(RecusaBanco, aStatementTheServerStopsIsToldInPortugueseWithWhatToDo)
{
    db::Connection outra;
    outra.open(test::testDatabaseSettings());
    test::execSql(QStringLiteral("create table tst_trava (id int primary key); insert into tst_trava values (1);"));
    outra.exec(QStringLiteral("begin"));
    outra.exec(QStringLiteral("select id from tst_trava for update"));
    struct Caso {
        const char* sql;
        const char* inicio;
    } casos[] = {
        {"set lock_timeout = '50ms'; update tst_trava set id = 1",
         "Um registro desta operação está em uso em outro terminal"},
        {"select id from tst_trava for update nowait", "Um registro desta operação está em uso em outro terminal"},
        {"set statement_timeout = '50ms'; select pg_sleep(2)", "O servidor do banco de dados interrompeu a operação"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.sql);
        QString texto;
        try {
            test::testConnection().execScript(QString::fromUtf8(caso.sql));
            ADD_FAILURE() << "accepted";
        } catch (const std::exception& e) {
            texto = TextoDoErro(e);
        }
        test::execSql(QStringLiteral("reset lock_timeout; reset statement_timeout"));
        EXPECT_TRUE(texto.startsWith(QString::fromUtf8(caso.inicio))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("tente novamente"), Qt::CaseInsensitive)) << texto.toStdString();
        EXPECT_TRUE(soPortugues(texto) && !texto.contains(QStringLiteral("canceling")) &&
                    !texto.contains(QStringLiteral("lock")))
            << texto.toStdString();
    }
    outra.exec(QStringLiteral("rollback"));
}

}  // namespace
}  // namespace qvx
