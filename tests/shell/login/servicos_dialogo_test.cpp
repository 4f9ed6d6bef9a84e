// The services that open a dialog (the login, the identify dialog, the justification),
// each dialog answered through the shell's modal runner instead of blocking in exec().

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

#include "shell/funcao_db.h"
#include "shell/login/frm_login.h"
#include "shell/modal_dialog.h"
#include "shell/users/frm_confirmacao_senha.h"
#include "shell/users/frm_memo.h"
#include "shell/users/permissoes.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "usuarios_fixture.h"

namespace qvx {
namespace {

using test::insereUsuario;

// Answers the dialogs in the order they open: each answer acts on the dialog, whose own
// result is then returned.
class Respostas {
public:
    Respostas()
    {
        // The lambda keeps a pointer to this object, so the object must stay where it is until the
        // destructor resets the runner.
        setExecutorModal([this](QDialog& d) {
            abertos << d.objectName();
            // An unexpected dialog fails the test and is rejected, because front() on an empty
            // queue would be undefined behaviour.
            if (fila_.empty()) {
                ADD_FAILURE() << "unanswered dialog " << d.objectName().toStdString();
                return int(QDialog::Rejected);
            }
            // The answer leaves the queue before it runs, so a dialog opened from within it would
            // take the next answer.
            auto resposta = std::move(fila_.front());
            fila_.pop_front();
            resposta(d);
            return d.result();
        });
    }
    ~Respostas()
    {
        // Reset first, since the installed lambda points into this object. An answer still queued
        // means that an expected dialog did not open, which also fails the test.
        resetExecutorModal();
        EXPECT_TRUE(fila_.empty()) << "scripted dialogs never opened";
    }
    // The action runs later, when its dialog opens, so whatever it captures by reference must
    // still be alive then.
    template <class D>
    void como(std::function<void(D&)> acao)
    {
        fila_.push_back([acao](QDialog& d) {
            // ASSERT_TRUE returns from this lambda only: with a dialog of another type the test
            // fails, the action is skipped and the runner goes on to return the dialog's result.
            auto* tipado = qobject_cast<D*>(&d);
            ASSERT_TRUE(tipado) << d.objectName().toStdString();
            acao(*tipado);
        });
    }
    QStringList abertos;

private:
    std::deque<std::function<void(QDialog&)>> fila_;
};

class ServicosDialogo : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With a single company the login test expects iEmp to be 1 and no dialog besides the
        // login window.
        test::limpaBase(1);
        insereUsuario({.id = 1, .nome = "Caixa", .login = "caixa", .senha = "c"});
        // The right belongs to user 2, while user 1, the one logged in, lacks it.
        insereUsuario({.id = 2, .nome = "Gerente", .login = "gerente", .senha = "g", .flags = {"b_cancelamento_pdv"}});
        RecProj.iUsuario = 1;
        RecProj.sUsuario = "Caixa";
        RecProj.sLoginUsuario = "caixa";
    }
    test::TempTerminal terminal;
    test::PromptScope prompt;
    // Declared last and so destroyed first: the runner is reset while the prompt and the terminal
    // still exist.
    Respostas respostas;
};

TEST_F(ServicosDialogo, ChamaLoginConvertsLegacyPasswordsAndGetsInOnlyWithARealLogin)
{
    // Replaces the fixture's hash with a clear password, the form of a legacy row.
    test::execSql("update usuarios set usu_004 = 'antiga' where usu_001 = 2");
    // SetUp left user 1 logged in. Clearing that makes sure the id checked at the end comes from
    // the login itself.
    RecProj = Projeto{};
    respostas.como<TfrmLogin>([](TfrmLogin& l) { l.btnCancelar->click(); });
    EXPECT_FALSE(Chama_Login());
    // Read after a cancelled login, so the conversion does not depend on anyone getting in.
    QString hash;
    BuscaCampo(hash, "select usu_004 from usuarios where usu_001 = 2");
    EXPECT_TRUE(isHashSenha(hash)) << "converted before the window opened";

    respostas.como<TfrmLogin>([](TfrmLogin& l) {
        l.edUsuario->setText("gerente");
        // The old password still works, because the hash was made from it.
        l.edSenha->setText("antiga");
        l.btnAcessarClick();
    });
    EXPECT_TRUE(Chama_Login());
    EXPECT_EQ(RecProj.iUsuario, 2);
    EXPECT_EQ(RecProj.iEmp, 1);
    EXPECT_EQ(respostas.abertos, (QStringList{"frmLogin", "frmLogin"}));
}

TEST_F(ServicosDialogo, ConfirmacaoSenhaReturnsTheAuthorAndZeroWhenCancelled)
{
    // Starts at a value that neither outcome gives, so both the 2 and the later 0 must have been
    // written by the call.
    int id = -1;
    respostas.como<TfrmConfirmacaoSenha>([](TfrmConfirmacaoSenha& c) {
        c.edUsuario->setText("gerente");
        c.edSenha->setText("g");
        c.btConfirmaClick();
    });
    // The leading space in the flag's name is accepted. The right is looked up for the user typed
    // in the dialog, not for the one logged in.
    EXPECT_TRUE(ConfirmacaoSenha(" b_cancelamento_pdv", id));
    EXPECT_EQ(id, 2);

    respostas.como<TfrmConfirmacaoSenha>([](TfrmConfirmacaoSenha& c) { c.btCancelar->click(); });
    EXPECT_FALSE(ConfirmacaoSenha("b_cancelamento_pdv", id));
    EXPECT_EQ(id, 0);

    // usu_004 is a real column of usuarios but holds the password, not a right. The refusal shows
    // one error message and adds nothing to the two dialogs already opened.
    EXPECT_FALSE(ConfirmacaoSenha("usu_004", id));  // refused before any dialog opens
    EXPECT_EQ(id, 0);
    EXPECT_EQ(respostas.abertos.size(), 2);
    ASSERT_EQ(prompt->calls().size(), 1);
    EXPECT_EQ(prompt->calls()[0].icon, PromptIcon::Erro);
}

TEST_F(ServicosDialogo, ConfirmacaoSenhaSimplesAcceptsOnlyTheLoggedUser)
{
    respostas.como<TfrmConfirmacaoSenha>([](TfrmConfirmacaoSenha& c) {
        // The dialog opens with the logged user's login filled in.
        EXPECT_EQ(c.edUsuario->text(), "caixa");
        c.edUsuario->setText("gerente");  // right credentials, but not the logged user's
        c.edSenha->setText("g");
        // This first confirmation is refused and leaves the dialog open for the second, which
        // succeeds. The single message expected below belongs to this one.
        c.btConfirmaClick();
        c.edUsuario->setText("caixa");
        c.edSenha->setText("c");
        c.btConfirmaClick();
    });
    EXPECT_TRUE(ConfirmacaoSenhaSimples());
    EXPECT_EQ(prompt->texts(), QStringList{"Usuário ou senha inválidos!"});
}

TEST_F(ServicosDialogo, ChamaJustificativaReturnsTheTypedTextOrNothing)
{
    respostas.como<TfrmMemo>([](TfrmMemo& m) {
        EXPECT_EQ(m.windowTitle(), "Justificativa da Inativação da Venda");
        m.mmJustificativa->setPlainText("Cliente desistiu");
        m.btConfirma->click();
    });
    EXPECT_EQ(Chama_Justificativa("Justificativa da Inativação da Venda", "Venda", "Venda 12"), "Cliente desistiu");

    respostas.como<TfrmMemo>([](TfrmMemo& m) {
        // Three spaces count as no text: confirming shows the message and keeps the dialog open,
        // so it has to be cancelled, and the service then returns an empty string.
        m.mmJustificativa->setPlainText("   ");
        m.btConfirma->click();
        m.btCancelar->click();
    });
    EXPECT_EQ(Chama_Justificativa("Motivo de bloqueio de cliente", "Cliente", "Maria"), "");
    EXPECT_EQ(prompt->texts(), QStringList{"É necessário informar uma justificativa."});
}

}  // namespace
}  // namespace qvx
