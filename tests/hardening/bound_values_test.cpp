// A bound text reaches the server as typed or not at all: a NUL character would cut it
// there and half of a surrogate pair would change on the way, so both are refused with an
// error naming the parameter, before anything is sent.

#include <QChar>
#include <gtest/gtest.h>

#include "shell/db/db_error.h"
#include "support/test_database.h"

namespace qvx::db {
namespace {

TEST(ValorVinculado, ATextThatWouldNotArriveAsTypedIsRefused)
{
    Connection& db = test::testConnection();
    db.exec(QStringLiteral("create temporary table recebidos (texto text)"));
    struct Caso {
        const char* nome;
        QString valor;
        const char* motivo;
    };
    const Caso casos[] = {
        {"NUL no meio", QStringLiteral("abc") + QChar(0) + QStringLiteral("def"), "caractere nulo"},
        {"NUL no fim", QStringLiteral("abc") + QChar(0), "caractere nulo"},
        {"substituto alto isolado", QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b"), "par UTF-16"},
        {"substituto baixo isolado", QStringLiteral("a") + QChar(0xDE00), "par UTF-16"},
        {"par invertido", QString(QChar(0xDE00)) + QChar(0xD83D), "par UTF-16"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        try {
            db.exec(QStringLiteral("insert into recebidos (texto) values (:texto_recebido)"),
                    {{QStringLiteral("texto_recebido"), caso.valor}});
            FAIL() << "aceito";
        } catch (const DbError& e) {
            EXPECT_EQ(e.sqlstate(), "22021");
            EXPECT_TRUE(e.message().contains(QStringLiteral("\"TEXTO_RECEBIDO\""), Qt::CaseInsensitive))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(caso.motivo))) << e.message().toStdString();
        }
    }
    EXPECT_EQ(db.exec(QStringLiteral("select count(*) from recebidos")).value(0, 0).toInt(), 0);

    // A whole pair, an emoji, and bytes (where a zero byte is data) still go through.
    const QString emoji = QString::fromUtf8("caf\u00e9 \U0001F600");
    db.exec(QStringLiteral("insert into recebidos (texto) values (:texto)"), {{QStringLiteral("texto"), emoji}});
    EXPECT_EQ(db.exec(QStringLiteral("select texto from recebidos")).value(0, 0).toString(), emoji);
    const QByteArray bytes("a\0b", 3);
    EXPECT_EQ(db.exec(QStringLiteral("select length(:b::bytea)"), {{QStringLiteral("b"), bytes}}).value(0, 0).toInt(), 3);
}

}  // namespace
}  // namespace qvx::db
