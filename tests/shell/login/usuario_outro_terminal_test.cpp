// A user deactivated, ended or demoted on another terminal (a second real connection) while
// he is logged in here: every right and every administrator's gate reads his row at the
// moment of the act, so the next guarded action is refused and nothing is written.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "shell/funcao_db.h"
#include "shell/users/flags_usuario.h"
#include "shell/users/frm_cons_usuarios.h"
#include "shell/users/frm_detalhe_usuario.h"
#include "shell/users/permissoes.h"
#include "support/scripted_modal.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "usuarios_fixture.h"

namespace qvx {
namespace {

using test::insereUsuario;

// Changes a user's row through a second connection while RecProj still holds the state of his
// login, then checks that the rights, the list and the editor follow the row. SetUp stores an
// administrator and the support user and fills RecProj as after a login. Each test first relies on
// a right or role, takes it away with noOutroTerminal and tries again. The refusals are read from
// the recorded messages, and contagem confirms that no row was added.
int contagem(const QString& sql)
{
    int n = 0;
    BuscaCampo(n, sql);
    return n;
}

class UsuarioOutroTerminal : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Also resets RecProj, so it has to come before the login state is filled in below.
        test::limpaBase();
        insereUsuario({.id = 1, .nome = "Gerente", .login = "gerente", .senha = "g",
                       .flags = {"b_perfil_administrador", "b_acesso_caixa", "b_cancelamento_pdv"}});
        // This login marks the support user. The row has no administrator flag, so the role it
        // gets does not come from there.
        insereUsuario({.id = 2, .nome = "Suporte", .login = "QRVX", .senha = "s"});
        // the login state as the login left it: an administrator with his rights
        RecProj.iUsuario = 1;
        RecProj.sUsuario = "Gerente";
        RecProj.sLoginUsuario = "gerente";
        RecProj.isUsuarioAdmin = true;
        outro_.open(test::testDatabaseSettings());
    }

    void noOutroTerminal(const QString& sql) { outro_.exec(sql); }

    test::TempTerminal terminal_;
    test::PromptScope prompt_;
    test::ModalScope modais_;
    // Separate from the connection the fixtures write through, so its changes reach the tested
    // code through the database alone.
    db::Connection outro_;
};

TEST_F(UsuarioOutroTerminal, ARightIsReadAtTheMomentOfTheAct)
{
    struct Caso {
        // The text that goes after "set" in the update of user 1.
        const char* mudanca;
        bool cancela;  // a flag the change leaves as it was
        bool caixa;
        bool administrador;
    };
    // The first case sets the state the row already has and proves that it grants all three. State
    // 3 or a filled dat_001_3 takes them all away although the flags stay true. The last case
    // leaves the user active and clears two flags, so only cancela survives.
    for (const Caso& c : {Caso{"sit_001 = 4", true, true, true}, Caso{"sit_001 = 3", false, false, false},
                          Caso{"dat_001_3 = localtimestamp", false, false, false},
                          Caso{"b_acesso_caixa = false, b_perfil_administrador = false", true, false, false}}) {
        SCOPED_TRACE(c.mudanca);
        // The cases share one row, so each starts by undoing what an earlier one may have changed.
        // b_cancelamento_pdv is left out because no case touches it.
        noOutroTerminal(QStringLiteral("update usuarios set sit_001 = 4, dat_001_3 = null, b_acesso_caixa = true, "
                                       "b_perfil_administrador = true where usu_001 = 1"));
        noOutroTerminal(QStringLiteral("update usuarios set %1 where usu_001 = 1").arg(QLatin1String(c.mudanca)));
        prompt_->clear();
        EXPECT_EQ(flagDoUsuario(1, QStringLiteral("b_cancelamento_pdv")), c.cancela);
        EXPECT_EQ(VerificaPermissaoAcesso(PermissaoUsuarioLogado(QStringLiteral("b_acesso_caixa"))), c.caixa);
        // Exactly one message for a refused access. flagDoUsuario answers false without showing
        // any, otherwise the list would be longer.
        EXPECT_EQ(prompt_->texts(), c.caixa ? QStringList{} : QStringList{"Acesso negado para o usuário Gerente!"});
        EXPECT_EQ(PapelUsuarioLogado().administrador, c.administrador);
        EXPECT_FALSE(PapelUsuarioLogado().suporte);
    }
}

TEST_F(UsuarioOutroTerminal, TheSupportUserDeactivatedElsewhereIsNoLongerLetIn)
{
    // RecProj now claims both roles, as isUsuarioAdmin is still true from SetUp, so the refusals
    // below can come only from the row.
    RecProj.iUsuario = 2;
    RecProj.isUsuarioMaster = true;
    EXPECT_TRUE(PapelUsuarioLogado().suporte);
    noOutroTerminal(QStringLiteral("update usuarios set sit_001 = 3 where usu_001 = 2"));
    EXPECT_FALSE(PapelUsuarioLogado().algum());
    EXPECT_EQ(TfrmConsUsuarios::cria(nullptr), nullptr);
    EXPECT_EQ(prompt_->texts(), QStringList{"Acesso negado!"});
}

TEST_F(UsuarioOutroTerminal, ADemotedAdministratorIsStoppedAtTheGateAndAtTheSave)
{
    // Id 0 opens the editor on a new user. The gate lets it open because the row still has the
    // administrator flag.
    std::unique_ptr<TfrmDetalheUsuario> editor(TfrmDetalheUsuario::cria(nullptr, 0));
    ASSERT_TRUE(editor);
    editor->show();
    editor->edNome->setText("Novo Administrador");
    editor->edLogin->setText("novo");
    editor->edSenha->setText("n");
    editor->ckFlags.value(QStringLiteral("b_perfil_administrador"))->setChecked(true);

    // demoted and deactivated on another terminal while the editor is open
    noOutroTerminal(QStringLiteral("update usuarios set b_perfil_administrador = false, sit_001 = 3 where usu_001 = 1"));
    // Having passed the gate on opening is not enough: saving looks at the row again, and it has
    // changed since.
    editor->btSalvar->click();
    EXPECT_EQ(prompt_->texts(), QStringList{"Acesso negado!"});
    // The two users are the ones stored by SetUp.
    EXPECT_EQ(contagem(QStringLiteral("select count(*) from usuarios")), 2) << "nothing written";
    EXPECT_TRUE(editor->btSalvar->isEnabled()) << "the row stays in edit";

    prompt_->clear();
    // An existing user is refused like a new one, and the list too: cria returns null and shows
    // one message per attempt.
    EXPECT_EQ(TfrmDetalheUsuario::cria(nullptr, 1), nullptr);
    EXPECT_EQ(TfrmConsUsuarios::cria(nullptr), nullptr);
    EXPECT_EQ(prompt_->texts(), (QStringList{"Acesso negado!", "Acesso negado!"}));
    EXPECT_TRUE(modais_.opened().isEmpty());
}

}  // namespace
}  // namespace qvx
