// The login check against the real database: matching logins, refused rows, the support
// user, the login state it fills (and leaves alone on failure), the legacy conversion.

#include <gtest/gtest.h>

#include "shell/funcao_db.h"
#include "shell/login/valida_usuario.h"
#include "shell/settings/chaves_configuracao.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "shell/users/conversao_senhas.h"
#include "support/temp_terminal.h"
#include "usuarios_fixture.h"

namespace qvx {
namespace {

using test::insereUsuario;

// Runs Valida_Usuario against stored rows and looks at its answer and at what it leaves in
// RecProj. Each test starts from an empty user table and a cleared RecProj, and inserts the users
// it needs. A success must fill in the user, his roles, the mail account and the banners, while a
// failure must leave RecProj as it was. The last test adds converteSenhasLegadas, which has to run
// before a row with a clear password can log in.
class ValidaUsuario : public ::testing::Test {
protected:
    void SetUp() override { test::limpaBase(); }
    test::TempTerminal terminal;
};

TEST_F(ValidaUsuario, LoginsDifferingOnlyInCaseMatch)
{
    insereUsuario({.id = 1, .nome = "Maria", .login = "MARIA", .senha = "s1"});
    insereUsuario({.id = 2, .nome = "José", .login = "jose", .senha = "s2"});
    // What is typed as login and password, and the id of the row it must find.
    const QList<std::tuple<QString, QString, int>> casos = {
        {"maria", "s1", 1}, {"Maria", "s1", 1}, {"  MARIA ", "s1", 1}, {"JOSE", "s2", 2}, {"jOsE", "s2", 2},
    };
    for (const auto& [login, senha, id] : casos) {
        // Cleared for each case, so the id checked below cannot be left over from the login
        // before.
        RecProj = Projeto{};
        EXPECT_TRUE(Valida_Usuario(login, senha)) << login.toStdString();
        EXPECT_EQ(RecProj.iUsuario, id);
        // The login is kept as typed, without the outer spaces, and not as stored: "maria" finds
        // the row "MARIA" and leaves "maria" here.
        EXPECT_EQ(RecProj.sLoginUsuario, login.trimmed());
    }
}

TEST_F(ValidaUsuario, LoginsDifferingOnlyInCaseCannotBothBeStored)
{
    insereUsuario({.id = 1, .nome = "Maria", .login = "Maria", .senha = "s1"});
    try {
        // insereUsuario writes straight to the table, so it is the database that refuses this
        // login. The leading space does not make it a different one either.
        insereUsuario({.id = 2, .nome = "Outra Maria", .login = " mARIA", .senha = "s2"});
        FAIL() << "second login stored";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.isUniqueViolation()) << e.sqlstate().toStdString();
    }
}

TEST_F(ValidaUsuario, InactiveOrCancelledUsersAreRefusedWithTheRightPassword)
{
    insereUsuario({.id = 1, .nome = "Inativo", .login = "inativo", .senha = "certa", .situacao = 3});
    // The state stays at 4, the active one. The filled dat_001_3 alone is enough to refuse him.
    insereUsuario({.id = 2, .nome = "Cancelado", .login = "cancelado", .senha = "certa", .cancelado = true});
    insereUsuario({.id = 3, .nome = "Ativo", .login = "ativo", .senha = "certa"});
    EXPECT_FALSE(Valida_Usuario("inativo", "certa"));
    EXPECT_FALSE(Valida_Usuario("cancelado", "certa"));
    EXPECT_FALSE(Valida_Usuario("ativo", "errada"));
    EXPECT_FALSE(Valida_Usuario("ativo", ""));
    EXPECT_FALSE(Valida_Usuario("", "certa"));
    // The same row was refused twice above, for a wrong and for an empty password, so those
    // refusals were due to what was typed.
    EXPECT_TRUE(Valida_Usuario("ativo", "certa"));
}

TEST_F(ValidaUsuario, SupportUserIsRecognisedByItsStoredLoginOnly)
{
    insereUsuario({.id = 1, .nome = "Suporte", .login = "QrVx", .senha = "s"});
    // Here the name is the support login and the login is not, which must not give the role.
    insereUsuario({.id = 2, .nome = "QRVX", .login = "joao", .senha = "s"});
    insereUsuario({.id = 3, .nome = "Admin", .login = "admin", .senha = "s", .flags = {"b_perfil_administrador"}});
    const QList<std::tuple<QString, bool, bool>> casos = {
        {"qrvx", true, false}, {"QRVX", true, false}, {"joao", false, false}, {"admin", false, true}};
    // RecProj is not cleared between these logins, so each one has to set both roles anew: "joao"
    // comes after "QRVX" and must turn isUsuarioMaster off again.
    for (const auto& [login, master, admin] : casos) {
        ASSERT_TRUE(Valida_Usuario(login, "s")) << login.toStdString();
        EXPECT_EQ(RecProj.isUsuarioMaster, master) << login.toStdString();
        EXPECT_EQ(RecProj.isUsuarioAdmin, admin) << login.toStdString();
    }
}

TEST_F(ValidaUsuario, FillsTheLoginStateWithTheMailAccountAndBanners)
{
    // The mail account and the site are read from this terminal's settings file, so they are
    // written there before the login.
    const QString arquivo = settings::caminhoConfiguracaoTerminal();
    GravaStringConfig("EDTSMTPHOST", "smtp.exemplo.com.br", arquivo);
    GravaStringConfig("EDTSMTPPORT", "465", arquivo);
    GravaStringConfig("EDTSMTPUSER", "caixa@exemplo.com.br", arquivo);
    GravaStringConfig("EDTSMTPPASS", "segredo smtp", arquivo);
    GravaStringConfig(kChaveSiteFabricante, "www.exemplo.com.br", arquivo);
    // Reads the raw file. The login below still gets the password back in clear for RecProj.
    ASSERT_FALSE(test::readFile(arquivo).contains("segredo smtp"));  // kept protected at rest
    insereUsuario({.id = 7, .nome = "Maria", .login = "maria", .senha = "s"});

    ASSERT_TRUE(Valida_Usuario(" maria ", "s"));
    EXPECT_EQ(RecProj.iUsuario, 7);
    EXPECT_EQ(RecProj.sUsuario, "Maria");
    EXPECT_EQ(RecProj.sLoginUsuario, "maria");
    EXPECT_EQ(RecProj.MailHost, "smtp.exemplo.com.br");
    EXPECT_EQ(RecProj.MailPort, 465);
    EXPECT_EQ(RecProj.MailUsername, "caixa@exemplo.com.br");
    EXPECT_EQ(RecProj.MailPassword, "segredo smtp");
    EXPECT_EQ(RecProj.sInfoDevSistema1, "Quorvix");
    // The site from the settings goes on a second line of this banner, after a carriage return and
    // line feed, while the first banner has the name alone.
    EXPECT_EQ(RecProj.sInfoDevSistema2, "Quorvix \r\nwww.exemplo.com.br");
    EXPECT_EQ(RecProj.sSoftwareHouse, "Quorvix");

    // A port that is empty or not a number gives 587, where 465 above was taken as written.
    for (const char* porta : {"", "porta"}) {
        GravaStringConfig("EDTSMTPPORT", porta, arquivo);
        ASSERT_TRUE(Valida_Usuario("maria", "s"));
        EXPECT_EQ(RecProj.MailPort, 587) << porta;
    }
}

TEST_F(ValidaUsuario, AFailedLoginLeavesTheLoginStateUnchanged)
{
    insereUsuario({.id = 1, .nome = "Maria", .login = "maria", .senha = "s", .flags = {"b_perfil_administrador"}});
    insereUsuario({.id = 2, .nome = "Inativo", .login = "inativo", .senha = "s", .situacao = 3});
    // Values that neither stored user would give, so even a partly filled state would show.
    // isUsuarioAdmin stays false although maria has the flag, so her failed login must not set it.
    RecProj.iEmp = 2;
    RecProj.iUsuario = 5;
    RecProj.sUsuario = "Anterior";
    RecProj.sLoginUsuario = "anterior";
    RecProj.isUsuarioMaster = true;
    RecProj.MailHost = "antes";
    RecProj.MailPort = 25;
    // A copy and not a reference, as it has to keep these values whatever the logins do to
    // RecProj.
    const Projeto antes = RecProj;
    // Three ways to fail: a wrong password, the right password of an inactive user and a login
    // that no row has.
    for (const auto& [login, senha] : QList<std::pair<QString, QString>>{{"maria", "errada"}, {"inativo", "s"},
                                                                        {"ninguem", "s"}}) {
        EXPECT_FALSE(Valida_Usuario(login, senha));
        EXPECT_EQ(RecProj.iEmp, antes.iEmp);
        EXPECT_EQ(RecProj.iUsuario, antes.iUsuario);
        EXPECT_EQ(RecProj.sUsuario, antes.sUsuario);
        EXPECT_EQ(RecProj.sLoginUsuario, antes.sLoginUsuario);
        EXPECT_EQ(RecProj.isUsuarioMaster, antes.isUsuarioMaster);
        EXPECT_EQ(RecProj.isUsuarioAdmin, antes.isUsuarioAdmin);
        EXPECT_EQ(RecProj.MailHost, antes.MailHost);
        EXPECT_EQ(RecProj.MailPort, antes.MailPort);
    }
}

TEST_F(ValidaUsuario, ALegacyClearRowIsConvertedAndThenLogsIn)
{
    insereUsuario({.id = 1, .nome = "Antigo", .login = "antigo"});
    insereUsuario({.id = 2, .nome = "Sem senha", .login = "semsenha"});
    insereUsuario({.id = 3, .nome = "Novo", .login = "novo", .senha = "n"});
    // The three rows now cover the possible contents: a clear password, an empty one and a hash.
    test::execSql("update usuarios set usu_004 = 'senha antiga' where usu_001 = 1;"
                  "update usuarios set usu_004 = '' where usu_001 = 2");
    QString hashNovo;
    BuscaCampo(hashNovo, "select usu_004 from usuarios where usu_001 = 3");

    EXPECT_FALSE(Valida_Usuario("antigo", "senha antiga"));  // never compared in clear

    // The result is the number of rows converted. Only row 1 counts: the empty password and the
    // existing hash are passed over.
    EXPECT_EQ(converteSenhasLegadas(test::testConnection(), test::kIteracoesTeste), 1);
    QString convertido;
    BuscaCampo(convertido, "select usu_004 from usuarios where usu_001 = 1");
    EXPECT_TRUE(isHashSenha(convertido));
    EXPECT_FALSE(convertido.contains("senha antiga"));
    QString vazio, novo;
    BuscaCampo(vazio, "select usu_004 from usuarios where usu_001 = 2");
    BuscaCampo(novo, "select usu_004 from usuarios where usu_001 = 3");
    EXPECT_EQ(vazio, "");
    EXPECT_EQ(novo, hashNovo);  // a hash stays as it is

    // The same login and password as were refused before the conversion.
    EXPECT_TRUE(Valida_Usuario("antigo", "senha antiga"));
    EXPECT_EQ(RecProj.iUsuario, 1);
    // A second run finds one empty value and two hashes and changes nothing, so the conversion can
    // be repeated without hashing a hash.
    EXPECT_EQ(converteSenhasLegadas(test::testConnection(), test::kIteracoesTeste), 0);  // once
}

}  // namespace
}  // namespace qvx
