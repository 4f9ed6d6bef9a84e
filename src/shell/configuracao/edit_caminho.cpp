/*
 * Pairs a line edit with a "..." button. The button opens a file or a folder dialog, as the mode
 * fixed at construction says, handing it the text already in the edit as its starting path, and
 * the path picked goes back into the same edit.
 */
#include "shell/configuracao/edit_caminho.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace qvx::configuracao {

EditCaminho::EditCaminho(Modo modo, QWidget* parent) : QWidget(parent), modo_(modo), edit_(new QLineEdit(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* botao = new QToolButton(this);
    botao->setText(QStringLiteral("..."));
    layout->addWidget(edit_);
    layout->addWidget(botao);
    connect(botao, &QToolButton::clicked, this, &EditCaminho::escolher);
}

QString EditCaminho::text() const { return edit_->text(); }

void EditCaminho::setText(const QString& caminho) { edit_->setText(caminho); }

void EditCaminho::escolher()
{
    const QString escolhido = modo_ == Modo::Arquivo
                                  ? QFileDialog::getOpenFileName(this, QStringLiteral("Selecione o arquivo"), text())
                                  : QFileDialog::getExistingDirectory(this, QStringLiteral("Selecione a pasta"), text());
    // A cancelled dialog returns an empty string, so the path typed before stays.
    if (!escolhido.isEmpty())
        setText(escolhido);
}

}  // namespace qvx::configuracao
