#include "sales/tela_venda/mapa_teclas.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include <QApplication>
#include <QGridLayout>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextEdit>
#include <QWidget>

#include "shell/widgets/legenda_quebrada.h"

namespace qvx::tela_venda {
namespace {

// A field with the cursor claims the keys it edits with (a line edit takes Ctrl+A, Ctrl+E,
// Ctrl+U...), and Qt then gives the window's action nothing. On a selling screen the cashier's
// keys come first: a key one of the window's enabled actions has is left to the action, in
// whichever of the window's fields the cursor is, except the editing keys of a field with
// text in it: a cashier who selects, copies or pastes a text is editing it, and an action
// fired then (Ctrl+A reopening a table) would act where nobody meant to. Dialogs opened over
// it keep their own keys.
class TeclasDaTela : public QObject {
public:
    explicit TeclasDaTela(QWidget* tela) : QObject(tela), tela_(tela)
    {
        setObjectName(nome());
        qApp->installEventFilter(this);
    }
    static QString nome() { return QStringLiteral("teclasDaTela"); }

    // Whether the action now triggered was fired by a key this filter let through from a
    // text field; asked once, by the action.
    bool tomaTeclaDeCampo() { return std::exchange(teclaDeCampo_, false); }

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
        const bool edicao = TeclaDeEdicao(sequencia);
        if (edicao && CampoEmEdicao(campo))
            return false;  // the field's own
        for (const QAction* a : tela_->actions())
            if (a->isEnabled() && a->shortcut() == sequencia) {
                // a key pressed while typing in a field (an editing key in an empty one above
                // all) may have been meant for the field. The event not accepted climbs from the
                // field to its panels, which are no fields: the field with the cursor is the one
                // the key was typed in, whatever its parent.
                teclaDeCampo_ = CampoDeTexto(QApplication::focusWidget()) != nullptr;
                return true;  // not accepted: the shortcut is tried
            }
        return false;
    }

private:
    QWidget* tela_;
    bool teclaDeCampo_ = false;
};

}  // namespace

bool TeclaDeEdicao(const QKeySequence& tecla)
{
    static const QKeySequence teclas[] = {
        QKeySequence(Qt::CTRL | Qt::Key_A),       QKeySequence(Qt::CTRL | Qt::Key_C),
        QKeySequence(Qt::CTRL | Qt::Key_V),       QKeySequence(Qt::CTRL | Qt::Key_X),
        QKeySequence(Qt::CTRL | Qt::Key_Z),       QKeySequence(Qt::CTRL | Qt::Key_Y),
        QKeySequence(Qt::SHIFT | Qt::Key_Insert), QKeySequence(Qt::CTRL | Qt::Key_Insert),
    };
    return std::find(std::begin(teclas), std::end(teclas), tecla) != std::end(teclas);
}

const QWidget* CampoDeTexto(const QWidget* campo)
{
    if (const auto* caixa = qobject_cast<const QComboBox*>(campo))
        return caixa->isEditable() ? caixa->lineEdit() : nullptr;
    if (qobject_cast<const QLineEdit*>(campo) || qobject_cast<const QTextEdit*>(campo) ||
        qobject_cast<const QPlainTextEdit*>(campo) || qobject_cast<const QAbstractSpinBox*>(campo))
        return campo;
    // the viewport of a text box has the cursor's key events first
    if (campo && campo->parentWidget() &&
        (qobject_cast<const QTextEdit*>(campo->parentWidget()) ||
         qobject_cast<const QPlainTextEdit*>(campo->parentWidget())))
        return campo->parentWidget();
    return nullptr;
}

bool CampoEmEdicao(const QWidget* widget)
{
    const QWidget* campo = CampoDeTexto(widget);
    if (const auto* linha = qobject_cast<const QLineEdit*>(campo))
        return !linha->isReadOnly() && !linha->text().isEmpty();
    if (const auto* texto = qobject_cast<const QTextEdit*>(campo))
        return !texto->isReadOnly() && !texto->document()->isEmpty();
    if (const auto* texto = qobject_cast<const QPlainTextEdit*>(campo))
        return !texto->isReadOnly() && !texto->document()->isEmpty();
    if (const auto* numero = qobject_cast<const QAbstractSpinBox*>(campo))
        return !numero->isReadOnly() && !numero->text().isEmpty();
    return false;
}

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

EscopoDaTecla::EscopoDaTecla(QWidget* tela)
{
    auto* filtro = static_cast<TeclasDaTela*>(tela->findChild<QObject*>(TeclasDaTela::nome(), Qt::FindDirectChildrenOnly));
    if (filtro && filtro->tomaTeclaDeCampo())
        perguntas_.emplace(tela);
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
