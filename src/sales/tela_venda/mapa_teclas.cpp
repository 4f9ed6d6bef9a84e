#include "sales/tela_venda/mapa_teclas.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QWidget>

#include "shell/widgets/legenda_quebrada.h"

namespace qvx::tela_venda {
namespace {

// A field with the cursor claims the keys it edits with (a line edit takes Ctrl+A, Ctrl+E,
// Ctrl+U...), and Qt then gives the window's action nothing. On a selling screen the cashier's
// keys come first: a key one of the window's enabled actions has is left to the action, in
// whichever of the window's fields the cursor is. Dialogs opened over it keep their own keys.
class TeclasDaTela : public QObject {
public:
    explicit TeclasDaTela(QWidget* tela) : QObject(tela), tela_(tela)
    {
        setObjectName(nome());
        qApp->installEventFilter(this);
    }
    static QString nome() { return QStringLiteral("teclasDaTela"); }

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override
    {
        if (evento->type() != QEvent::ShortcutOverride || !alvo->isWidgetType())
            return false;
        auto* campo = static_cast<QWidget*>(alvo);
        if (campo == tela_ || campo->window() != tela_)
            return false;
        const auto* tecla = static_cast<QKeyEvent*>(evento);
        const QKeySequence sequencia(tecla->keyCombination());
        for (const QAction* a : tela_->actions())
            if (a->isEnabled() && a->shortcut() == sequencia)
                return true;  // not accepted: the shortcut is tried
        return false;
    }

private:
    QWidget* tela_;
};

}  // namespace

QAction* NovaAcao(QWidget* tela, const char* nome, const QString& texto, const QKeySequence& tecla)
{
    if (!tela->findChild<QObject*>(TeclasDaTela::nome(), Qt::FindDirectChildrenOnly))
        new TeclasDaTela(tela);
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
