/*
 * Shows a log file as read-only text and copies it whole to the clipboard. The file is read when
 * the window is shown, not when it is built, so a window shown again displays the file's current
 * content.
 */
#include "fiscal/issuing/frm_log_aparelho.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include "platform/environment.h"
#include "platform/prompt.h"

namespace qvx::issuing {

TfrmLogAparelho::TfrmLogAparelho(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmLogAparelho"));
    setWindowTitle(QStringLiteral("Log Aparelho SAT"));
    resize(760, 520);

    mmoLog = new QPlainTextEdit(this);
    mmoLog->setObjectName(QStringLiteral("mmoLog"));
    mmoLog->setReadOnly(true);
    mmoLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout()->addWidget(mmoLog);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btnCopiarTudo = new QPushButton(QStringLiteral("Copiar Tudo"), this);
    btnCopiarTudo->setObjectName(QStringLiteral("btnCopiarTudo"));
    btnSair = new QPushButton(QStringLiteral("Sair"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    for (QPushButton* b : {btnCopiarTudo, btnSair}) {
        // Keeps Enter from pressing a button, which would otherwise copy or close unasked.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    // Relies on the base form's layout being a QBoxLayout; with another kind the cast gives null.
    qobject_cast<QBoxLayout*>(layout())->addLayout(botoes);

    connect(btnCopiarTudo, &QPushButton::clicked, this, &TfrmLogAparelho::btnCopiarTudoClick);
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmLogAparelho::showEvent(QShowEvent* event)
{
    TfrmPadrao::showEvent(event);
    FormShow();
}

void TfrmLogAparelho::FormShow()
{
    QFile arquivo(environment::pathUnderBase(kArquivoLog));
    // A file that cannot be opened gives an empty log and no message.
    mmoLog->setPlainText(arquivo.open(QIODevice::ReadOnly) ? QString::fromUtf8(arquivo.readAll()) : QString());
    mmoLog->moveCursor(QTextCursor::End);
    mmoLog->verticalScrollBar()->setValue(mmoLog->verticalScrollBar()->maximum());
}

void TfrmLogAparelho::btnCopiarTudoClick()
{
    // The selection is only what the user sees; the clipboard gets its text directly from the
    // control.
    mmoLog->selectAll();
    QGuiApplication::clipboard()->setText(mmoLog->toPlainText());
    informar(QStringLiteral("Conteúdo copiado com sucesso!"));
}

}  // namespace qvx::issuing
