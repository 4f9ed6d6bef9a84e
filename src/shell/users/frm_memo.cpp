/*
 * Asks for a written justification beneath a read-only title line supplied by the caller.
 * Confirming requires some text other than blanks, and the caller fetches the text through
 * justificativa once the dialog has closed. A counter follows the typing and applies the same
 * trimming as the check on confirming, so a count of 0 means the text would be refused.
 */
#include "shell/users/frm_memo.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/prompt.h"

namespace qvx {

TfrmMemo::TfrmMemo(const QString& caption, const QString& titulo, const QString& textoTitulo, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMemo"));
    setWindowTitle(caption);

    lbTitulo = new QLabel(titulo, this);
    lbTitulo->setObjectName(QStringLiteral("lbTitulo"));
    edTitulo = new QLineEdit(textoTitulo, this);
    edTitulo->setObjectName(QStringLiteral("edTitulo"));
    edTitulo->setReadOnly(true);
    auto* lbJustificativa = new QLabel(QStringLiteral("Justificativa"), this);
    lbJustificativa->setObjectName(QStringLiteral("lbJustificativa"));
    mmJustificativa = new QPlainTextEdit(this);
    mmJustificativa->setObjectName(QStringLiteral("mmJustificativa"));
    // Needed for eventFilter to see Enter before the editor turns it into a new line.
    mmJustificativa->installEventFilter(this);
    lbContador = new QLabel(this);
    lbContador->setObjectName(QStringLiteral("lbContador"));
    connect(mmJustificativa, &QPlainTextEdit::textChanged, this, &TfrmMemo::atualizaContador);

    btConfirma = new QPushButton(QStringLiteral("Confirma"), this);
    btConfirma->setObjectName(QStringLiteral("btConfirma"));
    btCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    connect(btConfirma, &QPushButton::clicked, this, &TfrmMemo::btConfirmaClick);
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(lbContador);
    botoes->addStretch();
    botoes->addWidget(btConfirma);
    botoes->addWidget(btCancelar);
    auto* coluna = new QVBoxLayout(this);
    coluna->addWidget(lbTitulo);
    coluna->addWidget(edTitulo);
    coluna->addWidget(lbJustificativa);
    coluna->addWidget(mmJustificativa, 1);
    coluna->addLayout(botoes);

    // No textChanged has fired yet, so the label gets its first "0 Caracter(es)" here.
    atualizaContador();
    mmJustificativa->setFocus();
}

// Outer blanks are not counted: "  ok " shows 2.
void TfrmMemo::atualizaContador()
{
    lbContador->setText(QStringLiteral("%1 Caracter(es)").arg(mmJustificativa->toPlainText().trimmed().size()));
}

// Blank text keeps the dialog open and returns the focus to the editor.
void TfrmMemo::btConfirmaClick()
{
    if (mmJustificativa->toPlainText().trimmed().isEmpty()) {
        avisar(QStringLiteral("É necessário informar uma justificativa."));
        mmJustificativa->setFocus();
        return;
    }
    accept();
}

// An empty result means the dialog was not confirmed, because confirming blank text is impossible.
// The text comes back as typed, outer blanks included, so it can be longer than the counter
// showed.
QString TfrmMemo::justificativa() const
{
    return result() == QDialog::Accepted ? mmJustificativa->toPlainText() : QString();
}

bool TfrmMemo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mmJustificativa && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Either Enter key moves to Confirma instead of breaking the line, and a second press
        // there confirms. Modifiers are not examined, so Shift+Enter does the same; pasted text
        // can still contain line breaks.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btConfirma->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace qvx
