#include "shell/forms/frm_modelo.h"

#include "shell/forms/janela_na_tela.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

namespace qvx {
namespace {

// The largest window of a shop terminal's screen; a larger screen still gets windows of
// this size at most, a smaller one its own.
constexpr int kLarguraTerminal = 1024;
constexpr int kAlturaTerminal = 768;

}  // namespace

TfrmModelo::TfrmModelo(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmModelo"));
    rolagem_ = new QScrollArea(this);
    rolagem_->setObjectName(QStringLiteral("sbPrincipal"));
    rolagem_->setWidgetResizable(true);
    rolagem_->setFrameShape(QFrame::NoFrame);
    pnPrincipal = new QFrame;
    pnPrincipal->setObjectName(QStringLiteral("pnPrincipal"));
    rolagem_->setWidget(pnPrincipal);
    pnBotoes = new QFrame(this);
    pnBotoes->setObjectName(QStringLiteral("pnBotoes"));
    (new QHBoxLayout(pnBotoes))->addStretch();  // buttons added after it stand at the right

    auto* column = new QVBoxLayout(this);
    column->addWidget(rolagem_, 1);
    column->addWidget(pnBotoes);
}

void TfrmModelo::showEvent(QShowEvent* event)
{
    if (!dimensionado_) {
        dimensionado_ = true;
        QSize tela(kLarguraTerminal, kAlturaTerminal);
        if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
            tela = tela.boundedTo(s->availableGeometry().size());
        // the window's frame is the window manager's; leave it room
        const QSize margem = frameGeometry().size() - geometry().size();
        const QSize maximo = tela - margem;
        QSize desejado = size();
        if (!testAttribute(Qt::WA_Resized)) {
            const QMargins m = layout()->contentsMargins();
            const int barra = rolagem_->verticalScrollBar()->sizeHint().width();
            desejado = QSize(std::max(pnPrincipal->sizeHint().width() + barra, pnBotoes->sizeHint().width()) +
                                 m.left() + m.right(),
                             pnPrincipal->sizeHint().height() + pnBotoes->sizeHint().height() +
                                 layout()->spacing() + m.top() + m.bottom());
        }
        resize(desejado.boundedTo(maximo).expandedTo(minimumSizeHint()));
        // placed over its owner for the size it had before: inside the screen for this one
        MantemNaTela(*this);
    }
    QDialog::showEvent(event);
}

}  // namespace qvx
