#include "sales/tela_venda/mapa_teclas.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace qvx::tela_venda {

QAction* NovaAcao(QWidget* tela, const char* nome, const QString& texto, const QKeySequence& tecla)
{
    auto* a = new QAction(texto, tela);
    a->setObjectName(QString::fromLatin1(nome));
    a->setShortcut(tecla);
    a->setShortcutContext(Qt::WindowShortcut);
    tela->addAction(a);
    return a;
}

QGridLayout* PainelAjuda(QWidget* tela, int colunas)
{
    auto* ajuda = new QGridLayout;
    int n = 0;
    for (QAction* a : tela->actions()) {
        if (a->text().isEmpty())
            continue;
        ajuda->addWidget(new QLabel(a->text(), tela), n / colunas, n % colunas);
        ++n;
    }
    return ajuda;
}

QGridLayout* PainelBotoes(QWidget* tela, int& proxima)
{
    auto* botoes = new QGridLayout;
    proxima = 0;
    for (QAction* a : tela->actions()) {
        if (a->text().isEmpty())
            continue;
        auto* b = new QPushButton(QString(a->text()).remove(QLatin1Char('&')), tela);
        b->setFocusPolicy(Qt::NoFocus);
        QObject::connect(b, &QPushButton::clicked, a, &QAction::trigger);
        QObject::connect(a, &QAction::changed, b, [a, b] {
            b->setEnabled(a->isEnabled());
            b->setText(QString(a->text()).remove(QLatin1Char('&')));  // a screen's mode renames its actions
        });
        botoes->addWidget(b, proxima / 2, proxima % 2);
        ++proxima;
    }
    return botoes;
}

}  // namespace qvx::tela_venda
