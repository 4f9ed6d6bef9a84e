// A right read at the act while the server is silent: the act is refused, and since the read
// is all that went out, the cashier is told nothing was written, not asked to check a write
// that never was.

#include <gtest/gtest.h>

#include "shell/db/connection.h"
#include "shell/db/db_error.h"
#include "shell/protecao.h"
#include "shell/rec_proj.h"
#include "shell/users/acesso_no_ato.h"
#include "support/proxy_calado.h"
#include "support/scripted_prompt.h"
#include "support/test_database.h"

namespace qvx {
namespace {

TEST(DireitoServidorCalado, ARightReadWithTheServerSilentSaysNothingWasWritten)
{
    test::execSql(QStringLiteral("delete from usuarios where usu_001 = 7;"
                                 "insert into usuarios (usu_001, usu_002, b_acesso_venda_pdv) values (7, 'CAIXA', true)"));
    RecProj.iUsuario = 7;
    RecProj.sUsuario = QStringLiteral("CAIXA");
    const db::ConnectionSettings servidor = test::testDatabaseSettings();
    test::ProxyCalado proxy(QStringLiteral("%1/.s.PGSQL.%2").arg(servidor.host).arg(servidor.port).toStdString());
    db::ConnectionSettings s = servidor;
    s.host = QStringLiteral("127.0.0.1");
    s.port = proxy.porta();
    s.silentAfterMs = 500;  // the silence asked about sooner; the verdict is what is looked at
    s.reopenPauseMs = 300;
    db::Connection terminal;
    terminal.open(s);
    db::Connection& principal = db::mainConnection();
    db::setMainConnection(&terminal);
    test::PromptScope prompt;
    ASSERT_TRUE(AcessoNoAto({QStringLiteral("b_acesso_venda_pdv")}));

    proxy.para(test::ProxyCalado::Ambos);
    QString erro;
    try {
        AcessoNoAto({QStringLiteral("b_acesso_venda_pdv")});
    } catch (const std::exception& e) {
        erro = TextoDoErro(e);
    }
    proxy.volta();
    db::setMainConnection(&principal);
    EXPECT_EQ(erro, db::ServidorInacessivel(false).message());
    EXPECT_FALSE(erro.contains(QStringLiteral("pode ter sido gravada"))) << erro.toStdString();
}

}  // namespace
}  // namespace qvx
