#include "sales/tela_venda/mapa_teclas.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QWidget>

#include "shell/widgets/legenda_quebrada.h"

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

QString LegendaQuebrada(const QPushButton& botao, const QString& texto, int larguraBotao)
{
    if (larguraBotao <= 0)
        return texto;
    const QStyle* estilo = botao.style();
    const int cabe = larguraBotao - 2 * (estilo->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &botao) +
                                         estilo->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &botao));
    return QuebraEmLinhas(botao.fontMetrics(), texto, cabe);
}

QGridLayout* PainelBotoes(QWidget* tela, int& proxima, int larguraBotao)
{
    auto* botoes = new QGridLayout;
    proxima = 0;
    for (QAction* a : tela->actions()) {
        if (a->text().isEmpty())
            continue;
        auto* b = new QPushButton(tela);
        b->setText(LegendaQuebrada(*b, QString(a->text()).remove(QLatin1Char('&')), larguraBotao));
        b->setFocusPolicy(Qt::NoFocus);
        QObject::connect(b, &QPushButton::clicked, a, &QAction::trigger);
        QObject::connect(a, &QAction::changed, b, [a, b, larguraBotao] {
            b->setEnabled(a->isEnabled());
            // a screen's mode renames its actions
            b->setText(LegendaQuebrada(*b, QString(a->text()).remove(QLatin1Char('&')), larguraBotao));
        });
        botoes->addWidget(b, proxima / 2, proxima % 2);
        ++proxima;
    }
    return botoes;
}

}  // namespace qvx::tela_venda
