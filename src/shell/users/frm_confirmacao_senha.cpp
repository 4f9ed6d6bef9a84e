/*
 * Shows a modal question for login and password and hands both to identificaUsuario together with
 * the request that opened it. Only an authorised answer closes the dialog by itself; a refusal
 * leaves it open for another try. The keyboard path runs from login to password to the confirm
 * button, through an event filter on the two edits and a second hook for the time the completer's
 * list is open. The caller reads Tag first and idUsuario after it.
 */
#include "shell/users/frm_confirmacao_senha.h"

#include <QCompleter>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

#include "platform/prompt.h"
#include "shell/users/campo_credencial.h"
#include "shell/db/query.h"
#include "shell/rec_proj.h"

namespace qvx {

TfrmConfirmacaoSenha::TfrmConfirmacaoSenha(const PedidoIdentificacao& pedido, QWidget* parent)
    : QDialog(parent), pedido_(pedido)
{
    setObjectName(QStringLiteral("frmConfirmacaoSenha"));
    setWindowTitle(QStringLiteral("Identifique-se para continuar"));

    lbMensagem = new QLabel(QStringLiteral("Para sua segurança se faz necessario informar o") + QLatin1Char('\n') +
                                QStringLiteral(" usuário e senha de administrador."),
                            this);
    lbMensagem->setObjectName(QStringLiteral("lbMensagem"));
    // The widgets are created in the order login, password, Confirma, Cancelar. Qt takes the tab
    // order from it, and focusNextChild follows that order when Enter is pressed.
    edUsuario = campoCredencial(QStringLiteral("edUsuario"), false, this);
    edSenha = campoCredencial(QStringLiteral("edSenha"), true, this);
    for (QLineEdit* e : {edUsuario, edSenha})
        e->installEventFilter(this);

    btConfirma = new QPushButton(QStringLiteral("Confirma"), this);
    btConfirma->setObjectName(QStringLiteral("btConfirma"));
    btCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    connect(btConfirma, &QPushButton::clicked, this, &TfrmConfirmacaoSenha::btConfirmaClick);
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Usuário"), edUsuario);
    campos->addRow(QStringLiteral("Senha"), edSenha);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btConfirma);
    botoes->addWidget(btCancelar);
    auto* coluna = new QVBoxLayout(this);
    coluna->addWidget(lbMensagem);
    coluna->addLayout(campos);
    coluna->addLayout(botoes);

    // The edits must exist by now, since the completer is attached to edUsuario.
    completaLogins();
    if (pedido_.senhaPropria)
        edUsuario->setText(RecProj.sLoginUsuario);
    (pedido_.senhaPropria ? edSenha : edUsuario)->setFocus();
}

// Offers the logins of active users while the field is typed in, ignoring case. It is only a
// typing aid: identificaUsuario decides later, whatever text the field holds.
void TfrmConfirmacaoSenha::completaLogins()
{
    db::Query q;
    q.setSql(QStringLiteral("select usu_003 from usuarios where sit_001=4"));
    q.open();
    QStringList logins;
    for (; !q.eof(); q.next())
        logins << q.field(0).asString();
    auto* completer = new QCompleter(new QStringListModel(logins, this), this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    edUsuario->setCompleter(completer);
    // While its list is open the completer takes the keys and hands the field its Enter past
    // this dialog's filter: the Enter that ends the login still moves on to the password, so
    // the password typed straight after it goes into the password field, every key of it.
    connect(edUsuario, &QLineEdit::returnPressed, this, [this] {
        // Moves on only if the login still has the focus, so that one Enter cannot skip past the
        // password field.
        if (edUsuario->hasFocus())
            focusNextChild();
    });
}

void TfrmConfirmacaoSenha::btConfirmaClick()
{
    using Situacao = ResultadoIdentificacao::Situacao;
    const ResultadoIdentificacao r = identificaUsuario(pedido_, edUsuario->text(), edSenha->text());
    // Set on a refusal too, so its value means an approval only while Tag is 1.
    idUsuario = r.idUsuario;
    switch (r.situacao) {
    case Situacao::Invalido:
        informar(QStringLiteral("Usuário ou senha inválidos!"));
        edUsuario->setFocus();
        return;
    case Situacao::NaoPermitido:
        // The identification succeeded but this user may not approve the request, so the message
        // names him and the typed text stays.
        avisar(QStringLiteral("Usuário %1 não permitido!").arg(r.nomeUsuario));
        return;
    case Situacao::Autorizado:
        // Tag is set before accept, so it already holds the result when the modal loop returns.
        Tag = 1;
        accept();
        return;
    }
}

bool TfrmConfirmacaoSenha::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in an edit moves to the next control; on a button it presses it.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (watched == edUsuario || watched == edSenha)) {
            focusNextChild();
            // Consuming the key keeps QDialog from pressing its default button while the user is
            // still in an edit.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The focus is chosen again at each showing: the password when the login is pre-filled, otherwise
// the login.
void TfrmConfirmacaoSenha::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    (pedido_.senhaPropria ? edSenha : edUsuario)->setFocus();
}

}  // namespace qvx
