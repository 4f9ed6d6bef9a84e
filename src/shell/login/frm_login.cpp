/*
 * Builds the login window and carries a sign-in from the typed fields to RecProj. The constructor
 * creates the controls and then loads the companies, whose list backs the combo box by index.
 * btnAcessarClick, reached by button or Enter, runs its checks in order and stops at the first
 * that fails, with the window still open. The credentials check fills the user part of RecProj;
 * the chosen company is written only after it succeeds.
 */
#include "shell/login/frm_login.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/prompt.h"
#include "shell/db/query.h"
#include "shell/login/valida_usuario.h"
#include "shell/ufuncoes.h"
#include "shell/users/campo_credencial.h"

namespace qvx {
namespace {

// Typed as it stands, this login may go on without choosing a company.
const QString kLoginSemEmpresa = QStringLiteral("ADMIN");

}  // namespace

TfrmLogin::TfrmLogin(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Quorvix"));

    lbEmpresa = new QLabel(QStringLiteral("Empresa"), this);
    lbEmpresa->setObjectName(QStringLiteral("lbEmpresa"));
    cbEmpresa = new QComboBox(this);
    cbEmpresa->setObjectName(QStringLiteral("cbEmpresa"));
    cbEmpresa->setEditable(false);
    cbEmpresa->installEventFilter(this);

    edUsuario = campoCredencial(QStringLiteral("edUsuario"), false, this);
    edSenha = campoCredencial(QStringLiteral("edSenha"), true, this);

    btnAcessar = new QPushButton(QStringLiteral("Acessar"), this);
    btnAcessar->setObjectName(QStringLiteral("btnAcessar"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    // Enter belongs to "Acessar" wherever the focus is (keyPressEvent).
    for (QPushButton* b : {btnAcessar, btnCancelar})
        b->setAutoDefault(false);
    connect(btnAcessar, &QPushButton::clicked, this, &TfrmLogin::btnAcessarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);

    lbVersao = new QLabel(QStringLiteral("Versão ") + GetFileVersion(QCoreApplication::applicationFilePath()), this);
    lbVersao->setObjectName(QStringLiteral("lbVersao"));

    auto* campos = new QFormLayout;
    campos->addRow(lbEmpresa, cbEmpresa);
    campos->addRow(QStringLiteral("Usuário"), edUsuario);
    campos->addRow(QStringLiteral("Senha"), edSenha);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(lbVersao);
    botoes->addStretch();
    botoes->addWidget(btnAcessar);
    botoes->addWidget(btnCancelar);
    // Without a border of its own, the window draws one so that it stands out on the screen.
    auto* moldura = new QFrame(this);
    moldura->setFrameShape(QFrame::Box);
    (new QVBoxLayout(this))->addWidget(moldura);
    layout()->setContentsMargins(0, 0, 0, 0);
    auto* coluna = new QVBoxLayout(moldura);
    auto* titulo = new QLabel(QStringLiteral("<b>Quorvix</b>"), this);
    titulo->setAlignment(Qt::AlignCenter);
    coluna->addWidget(titulo);
    coluna->addLayout(campos);
    coluna->addLayout(botoes);
    setMinimumWidth(380);

    // Comes last because it fills cbEmpresa and may hide it with lbEmpresa, so both must exist.
    carregaEmpresas();
}

void TfrmLogin::carregaEmpresas()
{
    db::Query q;
    q.setSql(QStringLiteral(" SELECT EMP.EMP_001, EMP.EMP_002, EMP.EMP_003 FROM EMPRESAS EMP "));
    q.open();
    for (; !q.eof(); q.next())
        empresas_.push_back({q.fieldByName("EMP_001").asInteger(), q.fieldByName("EMP_002").asString()});

    cbEmpresa->addItem(kSelecione, -1);
    // An item carries its position in empresas_, not the company's id, while the prompt carries
    // -1: the third company is item 3 with data 2.
    for (int i = 0; i < int(empresas_.size()); ++i)
        cbEmpresa->addItem(empresas_[i].sEMP.toUpper(), i);
    cbEmpresa->setCurrentIndex(0);

    // Item 0 is the prompt, so a lone company is item 1. It is chosen here because the hidden
    // combo box leaves the user no way to do so. With no company at all the combo box stays
    // visible, holding just the prompt.
    const bool umaEmpresa = empresas_.size() == 1;
    if (umaEmpresa)
        cbEmpresa->setCurrentIndex(1);
    lbEmpresa->setVisible(!umaEmpresa);
    cbEmpresa->setVisible(!umaEmpresa);
}

// Null stands for the prompt, whose -1 fails the range check. The pointer goes into empresas_, so
// it holds only while that vector does not change.
const TEmpresa* TfrmLogin::empresaSelecionada() const
{
    const int i = cbEmpresa->currentData().toInt();
    return i >= 0 && i < int(empresas_.size()) ? &empresas_[i] : nullptr;
}

bool TfrmLogin::Valida_Usuario(const QString& login, const QString& senha)
{
    // The qualifier picks the namespace function; unqualified, the name would find this method and
    // recurse without end.
    return qvx::Valida_Usuario(login, senha);
}

void TfrmLogin::btnAcessarClick()
{
    const QString login = edUsuario->text().trimmed();
    if (login.isEmpty()) {
        avisar(QStringLiteral("Favor informar o Usuário."));
        edUsuario->setFocus();
        return;
    }
    if (edSenha->text().isEmpty()) {
        avisar(QStringLiteral("Favor informar a Senha."));
        edSenha->setFocus();
        return;
    }
    const TEmpresa* empresa = empresaSelecionada();
    // The raw text is compared, not the trimmed login, so "ADMIN " with a trailing blank still
    // needs a company.
    if (!empresa && edUsuario->text() != kLoginSemEmpresa) {
        avisar(QStringLiteral("Favor selecionar a Empresa."));
        cbEmpresa->setFocus();
        return;
    }
    if (!Valida_Usuario(login, edSenha->text())) {
        informar(QStringLiteral("Usuário não permitido."));
        edUsuario->setFocus();
        return;
    }
    // Without a company, iEmp and sEmp keep what they held. sEmp takes the name as stored, not the
    // upper-case text of the list.
    if (empresa) {
        RecProj.iEmp = empresa->iEMP;
        RecProj.sEmp = empresa->sEMP;
    }
    accept();
}

void TfrmLogin::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        btnAcessarClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfrmLogin::eventFilter(QObject* watched, QEvent* event)
{
    // With the list closed, Down would step to the next company; here it opens the list, and
    // returning true keeps the combo box from also moving.
    if (watched == cbEmpresa && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down && !cbEmpresa->view()->isVisible()) {
        cbEmpresa->showPopup();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace qvx
