/*
 * Lays out a fixed grid of buttons whose clicks all reach one dispatcher, which edits the target
 * line edit directly instead of sending key events. A key's caption is also its code: the same
 * string labels the button and selects the action. Until a target is set, a touch does nothing.
 */
#include "shell/widgets/teclado_touch.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace qvx {
namespace {

const QString kEspaco = QStringLiteral("Espaço");
const QString kApagar = QStringLiteral("Apagar");
const QString kLimpar = QStringLiteral("Limpar");

}  // namespace

TecladoTouch::TecladoTouch(QWidget* parent) : QWidget(parent)
{
    const QStringList linhas = {QStringLiteral("1234567890"), QStringLiteral("QWERTYUIOP"),
                                QStringLiteral("ASDFGHJKLÇ"), QStringLiteral("ZXCVBNM,.-")};
    auto* grade = new QGridLayout(this);
    grade->setSpacing(3);
    auto adiciona = [this, grade](const QString& texto, int linha, int coluna, int largura) {
        auto* b = new QPushButton(texto, this);
        b->setFocusPolicy(Qt::NoFocus);  // the search edit keeps the focus
        b->setAutoDefault(false);
        b->setMinimumSize(44 * largura, 40);
        grade->addWidget(b, linha, coluna, 1, largura);
        // Captures the caption by value, since the reference ends with this call.
        connect(b, &QPushButton::clicked, this, [this, texto] { tecla(texto); });
    };
    for (int l = 0; l < linhas.size(); ++l)
        for (int c = 0; c < linhas[l].size(); ++c)
            adiciona(linhas[l].mid(c, 1), l, c, 1);
    // Spans 2 + 6 + 2 fill the ten columns above.
    adiciona(kLimpar, 4, 0, 2);
    adiciona(kEspaco, 4, 2, 6);
    adiciona(kApagar, 4, 8, 2);
    // Comes after the last key, as the hint counts the buttons laid out.
    setFixedSize(sizeHint());
}

void TecladoTouch::tecla(const QString& tecla)
{
    if (!alvo_)
        return;
    if (tecla == kApagar)
        alvo_->backspace();
    else if (tecla == kLimpar)
        alvo_->clear();
    else
        alvo_->insert(tecla == kEspaco ? QStringLiteral(" ") : tecla);
}

}  // namespace qvx
