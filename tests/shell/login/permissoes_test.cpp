// The permission services and the identify decision: the fixed list of flags, the plain
// checks with their messages, and who may approve an operation.

#include <gtest/gtest.h>

#include "shell/funcao_db.h"
#include "shell/users/flags_usuario.h"
#include "shell/users/identificacao_usuario.h"
#include "shell/users/permissoes.h"
#include "support/scripted_prompt.h"
#include "usuarios_fixture.h"

namespace qvx {
namespace {

using test::insereUsuario;
using Situacao = ResultadoIdentificacao::Situacao;

// Checks permissions at two levels: the flag list and the name lookup that guards it, then the
// functions that use a flag for the logged user or for someone who identifies himself. A requested
// name goes through interpretaPedidoIdentificacao(), and the request it yields is passed with a
// login and password to identificaUsuario(). The logged user comes from RecProj, which SetUp
// points at user 1, who holds no flag; tests change RecProj to switch user or cash session.
class Permissoes : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::limpaBase();
        insereUsuario({.id = 1, .nome = "Caixa", .login = "caixa", .senha = "c"});
        insereUsuario({.id = 2, .nome = "Gerente", .login = "gerente", .senha = "g",
                       .flags = {"b_acesso_abertura_caixa", "b_permite_transferencia_estoque"}});
        // Users 3 and 4 hold the flag and have working passwords, so only the situation or the
        // cancellation can refuse them.
        insereUsuario({.id = 3, .nome = "Gerente Inativo", .login = "inativo", .senha = "i", .situacao = 3,
                       .flags = {"b_acesso_abertura_caixa"}});
        insereUsuario({.id = 4, .nome = "Gerente Cancelado", .login = "cancelado", .senha = "x", .cancelado = true,
                       .flags = {"b_acesso_abertura_caixa"}});
        RecProj.iUsuario = 1;
        RecProj.sUsuario = "Caixa";
        RecProj.sLoginUsuario = "caixa";
    }
};

TEST_F(Permissoes, EveryFlagOfTheListIsAColumnOfTheTable)
{
    // A flag added to the list needs this count raised and a column of the same name in usuarios.
    ASSERT_EQ(flagsUsuario().size(), 40);
    for (const FlagUsuario& flag : flagsUsuario())
        EXPECT_NO_THROW(test::testConnection().requireColumn("usuarios", flag.coluna)) << flag.coluna.toStdString();
}

TEST_F(Permissoes, APermissionColumnOutsideTheListIsRefused)
{
    // Outer spaces and capitals are forgiven, and the lookup returns the clean name from the list.
    EXPECT_EQ(colunaFlagUsuario(" b_permite_transferencia_estoque"), "b_permite_transferencia_estoque");
    EXPECT_EQ(colunaFlagUsuario("B_ACESSO_CAIXA "), "b_acesso_caixa");
    // The whole name must match: a listed flag followed by more text is refused like an unknown
    // one, and so are blank names.
    for (const char* fora : {"usu_004", "sit_001", "", "   ", "b_acesso_caixa or true",
                             "b_acesso_caixa from usuarios; drop table usuarios --", "b_acesso_inexistente"}) {
        EXPECT_FALSE(colunaFlagUsuario(fora)) << fora;
        EXPECT_FALSE(interpretaPedidoIdentificacao(fora)) << fora;

        test::PromptScope prompt;
        EXPECT_FALSE(PermissaoUsuarioLogado(fora)) << fora;
        ASSERT_EQ(prompt->calls().size(), 1);
        EXPECT_EQ(prompt->calls()[0].icon, PromptIcon::Erro);
        EXPECT_TRUE(prompt->calls()[0].text.startsWith("Permissão desconhecida"));
    }
    // The four users of SetUp are still there, so the drop statement in the list above never ran.
    QVariant n;
    BuscaCampo(n, "select count(*) from usuarios");
    EXPECT_EQ(n.toInt(), 4);
}

TEST_F(Permissoes, ReadsTheLoggedUsersFlag)
{
    test::PromptScope prompt;
    EXPECT_FALSE(PermissaoUsuarioLogado("b_acesso_abertura_caixa"));
    // The user id is read from RecProj at each call, so changing it is enough to ask for another
    // user.
    RecProj.iUsuario = 2;
    EXPECT_TRUE(PermissaoUsuarioLogado(" b_permite_transferencia_estoque"));
    RecProj.iUsuario = 99;  // a missing user holds nothing
    EXPECT_FALSE(PermissaoUsuarioLogado("b_acesso_abertura_caixa"));
    EXPECT_TRUE(prompt->calls().isEmpty());
}

TEST_F(Permissoes, PlainChecksShowTheirMessagesWhenRefused)
{
    test::PromptScope prompt;
    EXPECT_TRUE(VerificaPermissaoAcesso(true));
    // Any id other than 0 would do for an open session here; no caixa row is inserted, as the
    // check goes by RecProj.
    RecProj.iIDCaixa = 3;
    EXPECT_TRUE(VerificaCaixaAberto());
    EXPECT_TRUE(prompt->calls().isEmpty());

    EXPECT_FALSE(VerificaPermissaoAcesso(false));
    RecProj.iIDCaixa = 0;
    EXPECT_FALSE(VerificaCaixaAberto());
    ASSERT_EQ(prompt->calls().size(), 2);
    EXPECT_EQ(prompt->calls()[0].text, "Acesso negado para o usuário Caixa!");
    EXPECT_EQ(prompt->calls()[0].icon, PromptIcon::Aviso);
    EXPECT_EQ(prompt->calls()[1].text, "Não existe caixa aberto para o usuário Caixa!");
    EXPECT_EQ(prompt->calls()[1].icon, PromptIcon::Informacao);
    for (const auto& c : prompt->calls())
        EXPECT_EQ(c.title, "Atenção");
}

TEST_F(Permissoes, IdentifyAcceptsAnyActiveUserHoldingTheFlag)
{
    const auto pedido = *interpretaPedidoIdentificacao("b_acesso_abertura_caixa");
    // The last two columns are the expected id and name. Only an authorised result carries an id;
    // NaoPermitido still gives the name, for the message, while Invalido gives neither, so a wrong
    // password, an inactive, a cancelled and an unknown user all look alike.
    const QList<std::tuple<QString, QString, Situacao, int, QString>> casos = {
        {"GERENTE", "g", Situacao::Autorizado, 2, "Gerente"},        // another user, holding the flag
        {"caixa", "c", Situacao::NaoPermitido, 0, "Caixa"},          // the logged user without it
        {"gerente", "errada", Situacao::Invalido, 0, ""},
        {"inativo", "i", Situacao::Invalido, 0, ""},                 // inactive, right password and flag
        {"cancelado", "x", Situacao::Invalido, 0, ""},               // cancelled likewise
        {"ninguem", "g", Situacao::Invalido, 0, ""},
    };
    for (const auto& [login, senha, situacao, id, nome] : casos) {
        const auto r = identificaUsuario(pedido, login, senha);
        EXPECT_EQ(r.situacao, situacao) << login.toStdString();
        EXPECT_EQ(r.idUsuario, id) << login.toStdString();
        EXPECT_EQ(r.nomeUsuario, nome) << login.toStdString();
    }
    const auto espacado = *interpretaPedidoIdentificacao(" b_permite_transferencia_estoque");
    EXPECT_EQ(identificaUsuario(espacado, "gerente", "g").situacao, Situacao::Autorizado);
}

TEST_F(Permissoes, OwnPasswordModeRefusesAnotherUsersRightCredentials)
{
    // The word "true" in place of a flag name, in any case, asks for the logged user's own
    // password.
    for (const char* texto : {"true", "TRUE", "True"}) {
        const auto pedido = interpretaPedidoIdentificacao(texto);
        ASSERT_TRUE(pedido && pedido->senhaPropria) << texto;
    }
    const auto pedido = *interpretaPedidoIdentificacao("true");
    // The manager's password is right, but the login differs from the one in RecProj, so the
    // result is Invalido and not NaoPermitido.
    EXPECT_EQ(identificaUsuario(pedido, "gerente", "g").situacao, Situacao::Invalido);
    EXPECT_EQ(identificaUsuario(pedido, "caixa", "errada").situacao, Situacao::Invalido);
    const auto r = identificaUsuario(pedido, "caixa", "c");
    EXPECT_EQ(r.situacao, Situacao::Autorizado);
    EXPECT_EQ(r.idUsuario, 1);
}

}  // namespace
}  // namespace qvx
