#include "shell/forms/frm_modelo.h"

#include <QBoxLayout>
#include <QFrame>

namespace qvx {

TfrmModelo::TfrmModelo(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmModelo"));
    pnPrincipal = new QFrame(this);
    pnPrincipal->setObjectName(QStringLiteral("pnPrincipal"));
    pnBotoes = new QFrame(this);
    pnBotoes->setObjectName(QStringLiteral("pnBotoes"));
    (new QHBoxLayout(pnBotoes))->addStretch();  // buttons added after it stand at the right

    auto* column = new QVBoxLayout(this);
    column->addWidget(pnPrincipal, 1);
    column->addWidget(pnBotoes);
}

}  // namespace qvx
