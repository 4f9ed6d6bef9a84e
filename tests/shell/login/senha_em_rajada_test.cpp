// The identify dialog typed at full speed, as a person types: the user, Enter, the password
// and Enter, each key a window-system event of the dialog's window, in one burst. The user field's completer shows its list after the first letter; the keys
// it takes while open go to the user field, and the Enter that ends the user moves on, so
// every key of the password reaches the password field.

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "shell/users/frm_confirmacao_senha.h"
#include <QApplication>
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "usuarios_fixture.h"

namespace qvx {
namespace {

using test::insereUsuario;

class SenhaEmRajada : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::limpaBase();
        insereUsuario({.id = 1, .nome = "Caixa", .login = "caixa", .senha = "c"});
        insereUsuario({.id = 2, .nome = "Gerente", .login = "gerente", .senha = "g8x2k9", .flags = {"b_acesso_devolucao"}});
        insereUsuario({.id = 3, .nome = "Gerson", .login = "gerson", .senha = "s", .flags = {"b_acesso_devolucao"}});
    }
    test::TempTerminal terminal;
    test::PromptScope prompt;
};

// Each key as the window system gives it to the dialog's window (pressed and released), one
// after another with no pause and no event handled between them but their own: a popup open
// takes them as it takes a person's.
void digita(QWindow* janela, const QString& texto, Qt::Key final)
{
    for (const QChar c : texto)
        QTest::keyClick(janela, c.toLatin1());
    QTest::keyClick(janela, final);
}

TEST_F(SenhaEmRajada, EveryKeyOfThePasswordReachesThePasswordField)
{
    // a login the list completes to two names ("ger": gerente, gerson), one it completes to
    // one, typed whole and in part, ended by Enter or by the keypad's Enter
    const struct {
        const char* usuario;
        Qt::Key fim;
    } casos[] = {{"gerente", Qt::Key_Return}, {"gerente", Qt::Key_Enter}, {"Gerente", Qt::Key_Return}};
    for (const auto& c : casos) {
        const std::string onde = std::string(c.usuario) + (c.fim == Qt::Key_Enter ? " Enter do teclado" : " Enter");
        TfrmConfirmacaoSenha d(*interpretaPedidoIdentificacao("b_acesso_devolucao"));
        d.show();
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d)) << onde;
        ASSERT_EQ(QApplication::focusWidget(), d.edUsuario) << onde;
        QWindow* janela = d.windowHandle();
        digita(janela, QString::fromLatin1(c.usuario), c.fim);
        digita(janela, QStringLiteral("g8x2k9"), c.fim);
        EXPECT_EQ(d.edUsuario->text(), QString::fromLatin1(c.usuario)) << onde;
        EXPECT_EQ(d.edSenha->text(), QStringLiteral("g8x2k9")) << onde;
        EXPECT_FALSE(d.edUsuario->completer()->popup()->isVisible()) << onde;
        // the Enter after the password moved on to "Confirma": pressed, it lets the manager in
        d.btConfirma->click();
        EXPECT_TRUE(prompt->calls().isEmpty()) << onde << " " << prompt->texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(d.idUsuario, 2) << onde;
        prompt->clear();
    }
}

}  // namespace
}  // namespace qvx
