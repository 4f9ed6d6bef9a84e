/*
 * Builds the server prompt in code and guards its confirm button. Confirmar goes through
 * confirmar(), which accepts only a name that is not blank, while Cancelar goes straight to
 * reject(). The name stays in the edit, where servidor() reads it untrimmed.
 */
#include "shell/startup/frm_servidor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/prompt.h"

namespace qvx {

TfrmServidor::TfrmServidor(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmServidor"));
    setWindowTitle(QStringLiteral("Informe o Servidor"));

    edServidor = new QLineEdit(this);
    edServidor->setObjectName(QStringLiteral("edServidor"));
    // Matches the 256 characters of the SERVER column, so a typed name fits the file.
    edServidor->setMaxLength(256);
    btConfirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    btConfirmar->setObjectName(QStringLiteral("btConfirmar"));
    // Enter in the edit presses the default button, so it passes through the same blank test.
    btConfirmar->setDefault(true);
    btCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btConfirmar);
    botoes->addWidget(btCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Servidor:"), this));
    layout->addWidget(edServidor);
    // The button row was created without a parent; this call hands its ownership to the main
    // layout.
    layout->addLayout(botoes);
    setMinimumWidth(360);

    connect(btConfirmar, &QPushButton::clicked, this, &TfrmServidor::confirmar);
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

QString TfrmServidor::servidor() const { return edServidor->text(); }

void TfrmServidor::confirmar()
{
    if (edServidor->text().trimmed().isEmpty()) {
        avisar(QStringLiteral("É necessário informar um Servidor."));
        edServidor->setFocus();
        return;
    }
    accept();
}

}  // namespace qvx
