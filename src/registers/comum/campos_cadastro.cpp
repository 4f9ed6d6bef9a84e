/*
 * Shared builders and input rules for the fields of register forms, plus an event filter that
 * makes Enter move the focus. The editor functions add behaviour to an existing line edit, and
 * their validators belong to that edit and go with it. EnterComoTab does nothing until
 * observaControles has run.
 */
#include "registers/comum/campos_cadastro.h"

#include <QCheckBox>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "shell/forms/grade_consulta.h"
#include "shell/forms/registro_cadastro.h"
#include "shell/forms/teclas_consulta.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::cadastros {

QCheckBox* criaMarca(const QString& nome, const QString& texto, QWidget* parent)
{
    auto* c = criaControle<QCheckBox>(nome, parent);
    c->setText(texto);
    return c;
}

QLineEdit* criaEditCodigo(QWidget* parent)
{
    auto* e = criaControle<QLineEdit>(QStringLiteral("edCodigo"), parent);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

// The order in the braces must match the members of BotoesCadastro, and it is also the order in
// which the buttons are created.
BotoesCadastro criaBotoesCadastro(QWidget* faixa)
{
    return {criaBotao(QStringLiteral("btNovo"), QStringLiteral("Novo"), faixa),
            criaBotao(QStringLiteral("btEditar"), QStringLiteral("Editar"), faixa),
            criaBotao(QStringLiteral("btExcluir"), QStringLiteral("Excluir"), faixa),
            criaBotao(QStringLiteral("btSalvar"), QStringLiteral("Salvar"), faixa),
            criaBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"), faixa)};
}

// QVariantMap iterates in key order, not insertion order, so "a" is set before "b" whichever was
// added first.
void aplicaValores(RegistroCadastro& registro, const QVariantMap& valores)
{
    for (auto it = valores.cbegin(); it != valores.cend(); ++it)
        registro.setValor(it.key(), it.value());
}

void editorMaiusculas(QLineEdit* editor, int tamanho)
{
    editor->setMaxLength(tamanho);
    // textEdited fires for user edits only, so the setText below does not call this again.
    QObject::connect(editor, &QLineEdit::textEdited, editor, [editor](const QString& texto) {
        const QString maiusculo = texto.toUpper();
        if (maiusculo == texto)
            return;
        // setText moves the cursor to the end. Typing b inside "AC" gives "AbC" with the cursor at
        // 2, and it must return to 2 after "ABC".
        const int cursor = editor->cursorPosition();
        editor->setText(maiusculo);
        editor->setCursorPosition(cursor);
    });
}

void editorDigitos(QLineEdit* editor, int tamanho)
{
    editor->setMaxLength(tamanho);
    editor->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(tamanho)), editor));
}

void editorValorPositivo(QLineEdit* editor)
{
    VirgulaNoTecladoNumerico(editor);
    // Accepts "1.234,56" and an empty field; "12,345" and "-5" are rejected.
    editor->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9.]{0,15}(,[0-9]{0,2})?")), editor));
}

void editorInteiroPositivo(QLineEdit* editor, int maximo) { editor->setValidator(new QIntValidator(0, maximo, editor)); }

// The window owns the filter. It must be a top-level window, because eventFilter compares it with
// window().
EnterComoTab::EnterComoTab(QWidget* janela) : QObject(janela), janela_(janela) {}

void EnterComoTab::observaControles()
{
    // Finds only the controls that exist now, at any depth, so call it again after adding more.
    // Repeating it leaves one filter per control.
    for (QWidget* controle : janela_->findChildren<QWidget*>()) {
        controle->removeEventFilter(this);
        controle->installEventFilter(this);
    }
}

bool EnterComoTab::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    auto* controle = qobject_cast<QWidget*>(watched);
    // A control inside another top-level window, such as a child dialog, keeps its own Enter.
    if (!controle || controle->window() != janela_)
        return false;
    moveFocoProximo(controle);
    // Swallows the key, so neither the control nor a default button acts on it.
    return true;
}

}  // namespace qvx::cadastros
