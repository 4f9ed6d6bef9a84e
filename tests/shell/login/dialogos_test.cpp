// The login, identify and justification dialogs offscreen: their controls, the order of
// their checks and messages, and what they hand back.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "shell/login/frm_login.h"
#include "shell/users/frm_confirmacao_senha.h"
#include "shell/users/frm_memo.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "usuarios_fixture.h"

namespace qvx {
namespace {

using test::insereUsuario;

// Drives the three dialogs through their own widgets: a test fills the fields, clicks a button or
// sends a key, then reads the recorded messages, the focus and the results. The login window hands
// its outcome back in RecProj, the identify dialog in Tag and idUsuario, and the justification
// dialog through justificativa(). A refusal leaves the dialog open with those results empty, so
// several attempts can follow on one instance. The recorder keeps adding messages until it is
// cleared, so tests that count them clear it between attempts.
class Dialogos : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::limpaBase();
        insereUsuario({.id = 1, .nome = "Caixa", .login = "caixa", .senha = "c"});
        insereUsuario({.id = 2, .nome = "Gerente", .login = "gerente", .senha = "g", .flags = {"b_acesso_devolucao"}});
        // Holds the flag and gets the right password in the tests, so only the situation can be
        // what refuses this user.
        insereUsuario({.id = 3, .nome = "Inativo", .login = "inativo", .senha = "i", .situacao = 3,
                       .flags = {"b_acesso_devolucao"}});
        insereUsuario({.id = 4, .nome = "Administrador", .login = "ADMIN", .senha = "a"});
    }
    test::TempTerminal terminal;
    test::PromptScope prompt;
};

// --- login window ---------------------------------------------------------------------

TEST_F(Dialogos, OneCompanyHidesTheChoiceAndIsUsed)
{
    // Clears the base a second time to leave a single company; this also removes the users of
    // SetUp, so the login is inserted again.
    test::limpaBase(1);
    insereUsuario({.id = 1, .nome = "Caixa", .login = "caixa", .senha = "c"});
    TfrmLogin login;
    login.show();
    EXPECT_FALSE(login.cbEmpresa->isVisible());
    EXPECT_FALSE(login.lbEmpresa->isVisible());
    EXPECT_EQ(login.cbEmpresa->currentText(), "EMPRESA 1");

    login.edUsuario->setText("caixa");
    login.edSenha->setText("c");
    login.btnAcessar->click();
    EXPECT_EQ(login.result(), QDialog::Accepted);
    EXPECT_EQ(RecProj.iEmp, 1);
    // The list shows the name in capitals, but RecProj receives it as it is stored.
    EXPECT_EQ(RecProj.sEmp, "Empresa 1");
    EXPECT_TRUE(prompt->calls().isEmpty());
}

TEST_F(Dialogos, SeveralCompaniesAreOfferedAfterSelecione)
{
    TfrmLogin login;
    login.show();
    EXPECT_TRUE(login.cbEmpresa->isVisible());
    EXPECT_TRUE(login.lbEmpresa->isVisible());
    // The prompt text takes index 0 and the two companies follow it, so in these tests index 2 is
    // company 2 and index 0 means no choice.
    ASSERT_EQ(login.cbEmpresa->count(), 3);
    EXPECT_EQ(login.cbEmpresa->itemText(0), "SELECIONE...");
    EXPECT_EQ(login.cbEmpresa->currentIndex(), 0);
    EXPECT_EQ(login.cbEmpresa->itemText(2), "EMPRESA 2");
    EXPECT_EQ(login.lbVersao->objectName(), "lbVersao");
    EXPECT_TRUE(login.lbVersao->text().startsWith("Versão "));
    EXPECT_EQ(login.edUsuario->maxLength(), 30);
    EXPECT_EQ(login.edSenha->echoMode(), QLineEdit::Password);
}

TEST_F(Dialogos, AcessarChecksInOrderAndKeepsTheWindowOpen)
{
    struct Caso {
        QString usuario, senha;
        int empresa;
        QString mensagem;
        PromptIcon icone;
        const char* foco;
    };
    // Each row has one fault. A missing input gives the warning icon and names the field that gets
    // the focus; refused credentials give the information icon and return to the user field, with
    // the same text for a wrong password and an inactive user.
    const QList<Caso> casos = {
        {"  ", "c", 1, "Favor informar o Usuário.", PromptIcon::Aviso, "edUsuario"},
        {"caixa", "", 1, "Favor informar a Senha.", PromptIcon::Aviso, "edSenha"},
        {"caixa", "c", 0, "Favor selecionar a Empresa.", PromptIcon::Aviso, "cbEmpresa"},
        {"admin", "a", 0, "Favor selecionar a Empresa.", PromptIcon::Aviso, "cbEmpresa"},  // only "ADMIN" as typed
        {"caixa", "errada", 1, "Usuário não permitido.", PromptIcon::Informacao, "edUsuario"},
        {"inativo", "i", 1, "Usuário não permitido.", PromptIcon::Informacao, "edUsuario"},
    };
    for (const Caso& c : casos) {
        prompt->clear();
        // RecProj is global, so it is reset in each round; the zeros checked below then show that
        // this refusal wrote neither user nor company.
        RecProj = Projeto{};
        TfrmLogin login;
        login.show();
        login.cbEmpresa->setCurrentIndex(c.empresa);
        login.edUsuario->setText(c.usuario);
        login.edSenha->setText(c.senha);
        login.btnAcessar->click();
        ASSERT_EQ(prompt->calls().size(), 1) << c.mensagem.toStdString();
        EXPECT_EQ(prompt->calls()[0].text, c.mensagem);
        EXPECT_EQ(prompt->calls()[0].title, "Atenção");
        EXPECT_EQ(prompt->calls()[0].icon, c.icone) << c.mensagem.toStdString();
        // Asks the window for its focus child, which Qt keeps even when the window is not the
        // active one.
        EXPECT_EQ(login.focusWidget()->objectName(), c.foco) << c.mensagem.toStdString();
        EXPECT_TRUE(login.isVisible());
        EXPECT_EQ(RecProj.iUsuario, 0);
        EXPECT_EQ(RecProj.iEmp, 0);
    }
}

TEST_F(Dialogos, AdminMayGoOnWithoutACompany)
{
    TfrmLogin login;
    login.show();
    login.edUsuario->setText("ADMIN");
    login.edSenha->setText("a");
    login.btnAcessar->click();
    EXPECT_EQ(login.result(), QDialog::Accepted);
    EXPECT_EQ(RecProj.iUsuario, 4);
    EXPECT_EQ(RecProj.iEmp, 0);
    EXPECT_EQ(RecProj.sEmp, "");
}

TEST_F(Dialogos, EnterAnywhereRunsAcessarOnce)
{
    TfrmLogin login;
    login.show();
    // The Cancel button is in the list because Enter on it must also run the access check instead
    // of closing the window. Exactly one message per key guards against the key being handled
    // twice, by the field and by the dialog. User, password and company are all missing here, yet
    // only the user is asked for, so that check comes first and stops the rest.
    for (QWidget* w : QList<QWidget*>{login.edUsuario, login.edSenha, login.cbEmpresa, login.btnCancelar}) {
        prompt->clear();
        QTest::keyClick(w, Qt::Key_Return);
        ASSERT_EQ(prompt->calls().size(), 1) << w->objectName().toStdString();
        EXPECT_EQ(prompt->calls()[0].text, "Favor informar o Usuário.");
    }
    login.cbEmpresa->setCurrentIndex(2);
    login.edUsuario->setText("gerente");
    login.edSenha->setText("g");
    prompt->clear();
    // Key_Enter is the keypad's key and Key_Return the main one; both must work.
    QTest::keyClick(login.edSenha, Qt::Key_Enter);
    EXPECT_TRUE(prompt->calls().isEmpty());
    EXPECT_EQ(login.result(), QDialog::Accepted);
    EXPECT_EQ(RecProj.iEmp, 2);
    EXPECT_EQ(RecProj.iUsuario, 2);
}

// --- identify dialog ------------------------------------------------------------------

TEST_F(Dialogos, IdentifyRefusesAnInactiveUserAndAcceptsAnyUserHoldingTheFlag)
{
    RecProj.iUsuario = 1;
    RecProj.sLoginUsuario = "caixa";
    // The parse gives an empty optional for a flag outside the fixed list, so dereferencing it
    // directly needs a known name.
    TfrmConfirmacaoSenha d(*interpretaPedidoIdentificacao("b_acesso_devolucao"));
    d.show();
    EXPECT_EQ(d.windowTitle(), "Identifique-se para continuar");
    EXPECT_EQ(d.edUsuario->text(), "");
    EXPECT_EQ(d.focusWidget(), d.edUsuario);

    // Only correct credentials without the flag are answered with the user's name; an inactive
    // user gets the same text as a wrong password, even with the right password and the flag.
    const QList<std::tuple<QString, QString, QString, PromptIcon>> recusas = {
        {"inativo", "i", "Usuário ou senha inválidos!", PromptIcon::Informacao},
        {"gerente", "errada", "Usuário ou senha inválidos!", PromptIcon::Informacao},
        {"caixa", "c", "Usuário Caixa não permitido!", PromptIcon::Aviso},
    };
    for (const auto& [login, senha, mensagem, icone] : recusas) {
        prompt->clear();
        d.edUsuario->setText(login);
        d.edSenha->setText(senha);
        d.btConfirma->click();
        ASSERT_EQ(prompt->texts(), QStringList{mensagem});
        EXPECT_EQ(prompt->calls()[0].icon, icone);
        EXPECT_EQ(d.Tag, 0);
        EXPECT_EQ(d.idUsuario, 0);
        EXPECT_TRUE(d.isVisible());  // the user may try another login
    }
    prompt->clear();
    // The login is stored as "gerente", so the match ignores case. This attempt follows three
    // refusals on the same dialog, and the id returned is the manager's, not that of the logged
    // user 1.
    d.edUsuario->setText("Gerente");
    d.edSenha->setText("g");
    d.btConfirma->click();
    EXPECT_TRUE(prompt->calls().isEmpty());
    EXPECT_EQ(d.Tag, 1);
    EXPECT_EQ(d.idUsuario, 2);
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(Dialogos, OwnPasswordModePrefillsTheLoginAndRefusesAnotherUser)
{
    RecProj.iUsuario = 1;
    RecProj.sLoginUsuario = "caixa";
    TfrmConfirmacaoSenha d(*interpretaPedidoIdentificacao("true"));
    d.show();
    EXPECT_EQ(d.edUsuario->text(), "caixa");
    EXPECT_EQ(d.focusWidget(), d.edSenha);

    // These credentials are valid and the user holds a flag, but the login is not the logged one,
    // so the answer is the same as for a wrong password.
    d.edUsuario->setText("gerente");
    d.edSenha->setText("g");
    d.btConfirma->click();
    EXPECT_EQ(prompt->texts(), QStringList{"Usuário ou senha inválidos!"});
    EXPECT_EQ(d.Tag, 0);

    d.edUsuario->setText("caixa");
    d.edSenha->setText("c");
    d.btConfirma->click();
    EXPECT_EQ(d.Tag, 1);
    EXPECT_EQ(d.idUsuario, 1);
}

TEST_F(Dialogos, IdentifyEnterMovesOnAndEscapeCancels)
{
    TfrmConfirmacaoSenha d(*interpretaPedidoIdentificacao("b_acesso_devolucao"));
    d.show();
    d.activateWindow();
    d.edUsuario->setFocus();
    // Enter in the user field only moves the focus; both fields are empty, and a confirmation
    // would have raised a message.
    QTest::keyClick(d.edUsuario, Qt::Key_Return);
    EXPECT_EQ(d.focusWidget(), d.edSenha);
    EXPECT_TRUE(prompt->calls().isEmpty());
    QTest::keyClick(d.edSenha, Qt::Key_Escape);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(d.Tag, 0);
}

// --- justification dialog -------------------------------------------------------------

TEST_F(Dialogos, ABlankJustificationIsRefused)
{
    TfrmMemo d("Justificativa da Inativação da Venda", "Venda", "Venda 123");
    d.show();
    EXPECT_EQ(d.windowTitle(), "Justificativa da Inativação da Venda");
    EXPECT_EQ(d.lbTitulo->text(), "Venda");
    EXPECT_EQ(d.edTitulo->text(), "Venda 123");
    EXPECT_TRUE(d.edTitulo->isReadOnly());
    EXPECT_EQ(d.lbContador->text(), "0 Caracter(es)");

    // Five characters, all white space: the counter works on the trimmed text and shows 0, and the
    // same blankness makes the confirmation refuse.
    d.mmJustificativa->setPlainText("  \n\t ");
    EXPECT_EQ(d.lbContador->text(), "0 Caracter(es)");
    d.btConfirma->click();
    EXPECT_EQ(prompt->texts(), QStringList{"É necessário informar uma justificativa."});
    EXPECT_EQ(prompt->calls()[0].title, "Atenção");
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.justificativa(), "");

    // The text has 28 characters; without the outer spaces 26 remain, the inner line break
    // included. The counter shows 26, but justificativa() returns all 28, untrimmed.
    d.mmJustificativa->setPlainText(" Cliente desistiu\nda compra ");
    EXPECT_EQ(d.lbContador->text(), "26 Caracter(es)");
    d.btConfirma->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.justificativa(), " Cliente desistiu\nda compra ");
}

TEST_F(Dialogos, CancelledJustificationIsEmptyAndEnterGoesToConfirma)
{
    TfrmMemo d("Motivo de bloqueio de cliente", "Cliente", "Maria");
    d.show();
    d.mmJustificativa->setFocus();
    d.mmJustificativa->setPlainText("motivo");
    // Enter must not add a line break to the text, hence the check that it is still "motivo" after
    // the focus has moved.
    QTest::keyClick(d.mmJustificativa, Qt::Key_Return);
    EXPECT_EQ(d.focusWidget(), d.btConfirma);
    EXPECT_EQ(d.mmJustificativa->toPlainText(), "motivo");
    // The field still holds "motivo" at this point; the empty result comes from the cancel, so a
    // caller can take an empty string as no justification.
    d.btCancelar->click();
    EXPECT_EQ(d.justificativa(), "");
}

}  // namespace
}  // namespace qvx
