#pragma once
// PROVISIONAL: the ancestor of the list and register windows, standing in for TfrmModelo
// until the base forms of the settings work are merged; then BaseModelo becomes TfrmModelo
// and this class goes. A content panel pnPrincipal above the button strip pnBotoes, whose
// buttons stand at its right edge.

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace qvx {

class ModeloProvisorio : public QDialog {
public:
    explicit ModeloProvisorio(QWidget* parent = nullptr) : QDialog(parent)
    {
        auto* layout = new QVBoxLayout(this);
        pnPrincipal = new QFrame(this);
        pnPrincipal->setObjectName(QStringLiteral("pnPrincipal"));
        pnBotoes = new QFrame(this);
        pnBotoes->setObjectName(QStringLiteral("pnBotoes"));
        auto* botoes = new QHBoxLayout(pnBotoes);
        botoes->addStretch();
        layout->addWidget(pnPrincipal, 1);
        layout->addWidget(pnBotoes);
    }

protected:
    QFrame* pnPrincipal = nullptr;
    QFrame* pnBotoes = nullptr;
};

using BaseModelo = ModeloProvisorio;

}  // namespace qvx
