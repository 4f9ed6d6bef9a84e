// The user list and editor offscreen, and the permission services that open a dialog,
// answered through the modal-dialog helper.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "shell/forms/frm_busca_registro.h"
#include "shell/forms/grade_consulta.h"
#include "shell/funcao_db.h"
#include "shell/login/servicos_login.h"
#include "shell/screens/screen_registry.h"
#include "shell/users/frm_confirmacao_senha.h"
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

// Clicks through the user list, the editor and the dialogs they open, without a visible screen,
// and compares the result with the database. SetUp stores four users and logs the administrator
// in. Answers to dialogs go into modais and answers to questions into prompt, and both must be
// queued before the click that needs them, because the click returns only when the dialog is done.
// After that the tests read the widgets, RecProj and, through texto, the stored row.
QString texto(const QString& sql)
{
    QString v;
    BuscaCampo(v, sql);
    return v;
}

class UsuariosTelas : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Resets RecProj as well, so the login state is filled in after it.
        test::limpaBase();
        insereUsuario({.id = 1, .nome = "Administrador", .login = "admin", .senha = "a",
                       .flags = {"b_perfil_administrador"}});
        insereUsuario({.id = 2, .nome = "Gerente", .login = "gerente", .senha = "g",
                       .flags = {"b_acesso_caixa", "b_cancelamento_pdv", "b_funcao_garcom"}});
        insereUsuario({.id = 3, .nome = "Caixa", .login = "caixa", .senha = "c"});
        // State 3 is an inactive user. He appears in the list and keeps his login taken, but is
        // not offered when permissions are copied.
        insereUsuario({.id = 4, .nome = "Antigo", .login = "antigo", .senha = "x", .situacao = 3});
        RecProj.iUsuario = 1;
        RecProj.sUsuario = "Administrador";
        RecProj.sLoginUsuario = "admin";
        RecProj.isUsuarioAdmin = true;
        registrarServicosLogin();
    }
    test::TempTerminal terminal;
    test::PromptScope prompt;
    test::ModalScope modais;
};

TEST_F(UsuariosTelas, OnlyTheSupportUserOrAnAdministratorGetsIn)
{
    // the role is the logged user's row, not the copy the login kept
    RecProj.iUsuario = 3;
    // User 3 has no flags, while isUsuarioAdmin is still true from SetUp. A check of that copy
    // would let him in.
    EXPECT_EQ(TfrmDetalheUsuario::cria(nullptr, 2), nullptr);
    registrarTelasUsuarios(ScreenRegistry::instance());
    EXPECT_FALSE(ScreenRegistry::instance().open("TfrmConsUsuarios", nullptr));  // the ribbon's way in
    EXPECT_TRUE(modais.opened().isEmpty());
    EXPECT_EQ(prompt->texts(), (QStringList{"Acesso negado!", "Acesso negado!"}));
    EXPECT_EQ(prompt->calls()[0].icon, PromptIcon::Informacao);

    // This row has no flags either, so the support login alone opens the editor. It is written in
    // lower case here.
    insereUsuario({.id = 5, .nome = "Suporte", .login = "qrvx", .senha = "s"});
    RecProj.iUsuario = 5;
    std::unique_ptr<TfrmDetalheUsuario> editor(TfrmDetalheUsuario::cria(nullptr, 2));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->windowTitle(), "Cadastro de Usuários");
    EXPECT_EQ(editor->edNome->text(), "Gerente");
}

TEST_F(UsuariosTelas, ListShowsEveryUserAndSearchesByNameOrLogin)
{
    // Built directly and not through cria, which is where the gate refuses.
    TfrmConsUsuarios lista;
    lista.show();
    EXPECT_EQ(lista.windowTitle(), "Consulta de usuarios");
    ASSERT_EQ(lista.dsConsulta->rowCount(), 4);  // every state
    const QStringList cabecalhos = {"Código", "Nome", "Login", "Garçom", "Entregador", "Status"};
    for (int i = 0; i < cabecalhos.size(); ++i)
        EXPECT_EQ(lista.dsConsulta->headerData(i, Qt::Horizontal).toString(), cabecalhos[i]);
    // Rows are expected in id order: row 1 is Gerente, who has b_funcao_garcom and no delivery
    // flag, and row 3 is Antigo, in state 3.
    EXPECT_EQ(lista.dsConsulta->index(1, 3).data().toString(), "SIM");
    EXPECT_EQ(lista.dsConsulta->index(1, 4).data().toString(), "NÃO");
    EXPECT_EQ(lista.dsConsulta->index(3, 5).data().toString(), "INATIVO");
    EXPECT_EQ(lista.cbCampoFiltro->currentText(), "Nome");

    struct Caso {
        // Position in cbCampoFiltro: 0 searches the name and 1 the login.
        int campo;
        bool parcial;
        QString termo;
        int linhas;
    };
    // Without the partial option a term must match the start of the field: "rente" finds nothing
    // until the option is on, and then finds Gerente. Spaces around a term are dropped, so " a "
    // finds Administrador and Antigo. Case is ignored, as "CAI" shows. A partial "i" is in the
    // logins admin, caixa and antigo, which makes 3. The apostrophe in "o'" is searched for as
    // text and finds nothing, and an empty term brings back all 4.
    const QList<Caso> casos = {
        {0, false, "ger", 1}, {0, false, "rente", 0}, {0, true, "rente", 1},  {0, false, " a ", 2},
        {1, false, "CAI", 1}, {1, true, "i", 3},      {0, false, "o'", 0},    {0, false, "", 4},
    };
    for (const Caso& c : casos) {
        lista.cbCampoFiltro->setCurrentIndex(c.campo);
        lista.ckTermoParcialBusca->setChecked(c.parcial);
        lista.edBusca->setText(c.termo);
        lista.btPesquisar->click();
        EXPECT_EQ(lista.dsConsulta->rowCount(), c.linhas) << c.termo.toStdString();
        EXPECT_EQ(lista.sqlAtual().count("like"), 1);  // each search replaces the previous one
    }
    EXPECT_TRUE(prompt->calls().isEmpty());
}

TEST_F(UsuariosTelas, EditorClosingRefreshesTheListAndTheLoginState)
{
    TfrmConsUsuarios lista;
    lista.show();
    // Row 0 is the logged user himself, so the change has to show both in the list and in RecProj.
    lista.cxGrid1->setCurrentIndex(lista.dsConsulta->index(0, 0));
    // An existing user opens for reading, so the answer has to click Editar before it types and
    // saves.
    modais.answerAs<TfrmDetalheUsuario>([](TfrmDetalheUsuario& d) {
        d.btEditar->click();
        d.edNome->setText("Administradora");
        d.btSalvar->click();
    });
    lista.btAbrirRegistro->click();
    EXPECT_EQ(modais.opened(), QStringList{"frmDetalheUsuario"});
    // The list was not searched again by the test, so the new name comes from the refresh after
    // the editor closed.
    EXPECT_EQ(lista.dsConsulta->index(0, 1).data().toString(), "Administradora");
    EXPECT_EQ(RecProj.sUsuario, "Administradora");
    EXPECT_TRUE(RecProj.isUsuarioAdmin);
}

TEST_F(UsuariosTelas, NewUserIsSavedWithAHashAndAllFlagsOff)
{
    // Id 0 means a new user, and the editor starts in edit: saving and copying are possible at
    // once, Editar is not.
    TfrmDetalheUsuario d(nullptr, 0);
    d.show();
    EXPECT_TRUE(d.btSalvar->isEnabled());
    EXPECT_TRUE(d.btCopiarPermissoes->isEnabled());
    EXPECT_FALSE(d.btEditar->isEnabled());
    // Ids 1 to 4 are stored, so the next code, 5, is shown before the row is saved. The queries
    // below find the row under it.
    EXPECT_EQ(d.lbCodigo->text(), "5");
    for (QCheckBox* ck : d.ckFlags)
        EXPECT_FALSE(ck->isChecked());

    d.edNome->setText("Joana");
    // Typed with spaces on both sides and stored as "joana".
    d.edLogin->setText("  joana ");
    d.edSenha->setText("segredo");
    d.ckFlags.value("b_funcao_vendedor")->setChecked(true);
    d.btSalvar->click();
    EXPECT_TRUE(prompt->calls().isEmpty()) << prompt->texts().join("|").toStdString();
    EXPECT_FALSE(d.btSalvar->isEnabled());
    // The typed password does not stay in the field once the row is saved.
    EXPECT_EQ(d.edSenha->text(), "");

    EXPECT_EQ(texto("select usu_003 from usuarios where usu_001 = 5"), "joana");
    EXPECT_EQ(texto("select sit_001::text from usuarios where usu_001 = 5"), "4");
    // Two flags read in one query: the ticked one gives "true" and one left alone gives "false",
    // joined as "truefalse".
    EXPECT_EQ(texto("select b_funcao_vendedor::text || b_acesso_caixa::text from usuarios where usu_001 = 5"),
              "truefalse");
    const QString hash = texto("select usu_004 from usuarios where usu_001 = 5");
    EXPECT_TRUE(isHashSenha(hash));
    EXPECT_TRUE(confereSenha("segredo", hash));
}

TEST_F(UsuariosTelas, SavingChecksPasswordLoginAndDuplicatesInOrder)
{
    struct Caso {
        QString senha, login, mensagem;
        // Object name of the field that must have the focus after the refusal.
        const char* foco;
    };
    // With both fields empty only the password message appears, so the password is checked before
    // the login. A login of spaces counts as empty. " GERENTE " collides with the stored "gerente"
    // because spaces and case are ignored.
    const QList<Caso> casos = {
        {"", "", "O campo senha deve ser preenchido!", "edSenha"},
        {"s", "   ", "O campo login deve ser preenchido!", "edLogin"},
        {"s", " GERENTE ", "Já existe usuário com o login informado!", "edLogin"},
        {"s", "Antigo", "Já existe usuário com o login informado!", "edLogin"},  // any state
    };
    for (const Caso& c : casos) {
        prompt->clear();
        // A new editor for each case, so nothing typed in the one before carries over.
        TfrmDetalheUsuario d(nullptr, 0);
        d.show();
        d.edNome->setText("Novo");
        d.edSenha->setText(c.senha);
        d.edLogin->setText(c.login);
        d.btSalvar->click();
        // Asserted, because the next line reads the first call and needs it to exist.
        ASSERT_EQ(prompt->texts(), QStringList{c.mensagem});
        EXPECT_EQ(prompt->calls()[0].title, "Atenção");
        EXPECT_EQ(d.focusWidget()->objectName(), c.foco);
        EXPECT_TRUE(d.btSalvar->isEnabled()) << "the row stays in edit";
    }
    QVariant n;
    BuscaCampo(n, "select count(*) from usuarios");
    EXPECT_EQ(n.toInt(), 4);
}

TEST_F(UsuariosTelas, EditingWithoutAPasswordKeepsTheHash)
{
    const QString antes = texto("select usu_004 from usuarios where usu_001 = 3");
    TfrmDetalheUsuario d(nullptr, 3);
    d.show();
    d.btEditar->click();
    d.edLogin->setText("CAIXA");  // its own login in another case is no duplicate
    // The password field is still empty. On an existing user that means keep the hash, whereas a
    // new user is refused.
    d.btSalvar->click();
    EXPECT_TRUE(prompt->calls().isEmpty()) << prompt->texts().join("|").toStdString();
    // Equal text proves that the column was not rewritten, since hashing the same password again
    // would bring a new salt and another text.
    EXPECT_EQ(texto("select usu_004 from usuarios where usu_001 = 3"), antes);
    EXPECT_EQ(texto("select usu_003 from usuarios where usu_001 = 3"), "CAIXA");

    // Saving ended the edit, so Editar is needed again before the password can be changed.
    d.btEditar->click();
    d.edSenha->setText("nova");
    d.btSalvar->click();
    EXPECT_TRUE(confereSenha("nova", texto("select usu_004 from usuarios where usu_001 = 3")));
}

TEST_F(UsuariosTelas, CopiesAnotherActiveUsersPermissionsOnlyWhenConfirmed)
{
    TfrmDetalheUsuario d(nullptr, 3);
    d.show();
    // Copying permissions changes the row, so it is possible only while editing.
    EXPECT_FALSE(d.btCopiarPermissoes->isEnabled());
    d.btEditar->click();
    ASSERT_TRUE(d.btCopiarPermissoes->isEnabled());

    QString sqlPicker;
    // Used for both rounds. It writes to sqlPicker by reference, so that variable must outlive
    // both clicks. The two rows are users 1 and 2: user 3 is being edited and user 4 is inactive.
    const auto escolheGerente = [&sqlPicker](TfrmBuscaRegistro& b) {
        sqlPicker = b.sqlAtual();
        EXPECT_EQ(b.dsConsulta->rowCount(), 2);  // active users other than the edited one
        // Looks for id 2 in the first column, so the order of the picker's rows doesn't matter.
        for (int i = 0; i < b.dsConsulta->rowCount(); ++i)
            if (b.dsConsulta->index(i, 0).data().toInt() == 2)
                b.cxGrid1->setCurrentIndex(b.dsConsulta->index(i, 0));
        b.Confirma();
    };
    modais.answerAs<TfrmBuscaRegistro>(escolheGerente);
    // Choosing a user is not enough: with Nao to the question that follows, the boxes stay as they
    // were.
    prompt->answer(PromptAnswer::Nao);
    d.btCopiarPermissoes->click();
    EXPECT_TRUE(sqlPicker.contains("sit_001=4 and usu_001<>3"));
    EXPECT_EQ(prompt->texts(), QStringList{"Deseja copiar as permissões do usuário Gerente?"});
    EXPECT_FALSE(d.ckFlags.value("b_acesso_caixa")->isChecked());

    modais.answerAs<TfrmBuscaRegistro>(escolheGerente);
    prompt->answer(PromptAnswer::Sim);
    d.btCopiarPermissoes->click();
    for (const char* flag : {"b_acesso_caixa", "b_cancelamento_pdv", "b_funcao_garcom"})
        EXPECT_TRUE(d.ckFlags.value(flag)->isChecked()) << flag;
    // Gerente doesn't have this flag, so the copy follows the chosen user and does not simply tick
    // the boxes.
    EXPECT_FALSE(d.ckFlags.value("b_perfil_administrador")->isChecked());
    EXPECT_EQ(texto("select b_acesso_caixa::text from usuarios where usu_001 = 3"), "false") << "nothing saved yet";
    d.btSalvar->click();
    EXPECT_EQ(texto("select b_acesso_caixa::text from usuarios where usu_001 = 3"), "true");
}

TEST_F(UsuariosTelas, DeleteFallsBackToInactivationAndClosesTheRow)
{
    // The foreign key refers to user 3, so the database refuses to delete his row.
    test::execSql("create table usa_usuario (id integer references usuarios (usu_001));"
                  "insert into usa_usuario values (3)");
    TfrmDetalheUsuario d(nullptr, 3);
    d.show();
    // Two questions are expected: the first confirms the deletion, and the second, with the error
    // icon, offers to inactivate the user once the deletion has failed.
    prompt->answer(PromptAnswer::Sim);
    prompt->answer(PromptAnswer::Sim);
    d.btExcluir->click();
    ASSERT_EQ(prompt->calls().size(), 2);
    EXPECT_EQ(prompt->calls()[1].icon, PromptIcon::Erro);
    // The row is still there, now in state 3.
    EXPECT_EQ(texto("select sit_001::text from usuarios where usu_001 = 3"), "3");
    // The editor no longer holds a row: the name is empty and only a new user can be started.
    EXPECT_TRUE(d.btNovo->isEnabled());
    EXPECT_FALSE(d.btEditar->isEnabled());
    EXPECT_FALSE(d.btExcluir->isEnabled());
    EXPECT_EQ(d.edNome->text(), "");

    // Inactivated: no longer logs in, nor identifies himself.
    int id = 0;
    // Login and password are right, so the refusal is due to the state. A refused confirmation
    // leaves the dialog open, so reject() has to close it.
    modais.answerAs<TfrmConfirmacaoSenha>([](TfrmConfirmacaoSenha& c) {
        c.edUsuario->setText("caixa");
        c.edSenha->setText("c");
        c.btConfirmaClick();
        c.reject();
    });
    EXPECT_FALSE(ConfirmacaoSenha("b_perfil_administrador", id));
    EXPECT_EQ(prompt->texts().last(), "Usuário ou senha inválidos!");

    // limpaBase empties tables but does not drop this one, so it is removed here.
    test::execSql("drop table usa_usuario");
    TfrmDetalheUsuario outro(nullptr, 2);
    outro.show();
    // One answer is enough this time: nothing refers to user 2, so his row is really deleted.
    prompt->answer(PromptAnswer::Sim);
    outro.btExcluir->click();
    EXPECT_EQ(texto("select count(*)::text from usuarios where usu_001 = 2"), "0");
}

}  // namespace
}  // namespace qvx
