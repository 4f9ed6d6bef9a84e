/*
 * Sends messages, questions and input boxes to one process-wide prompt that can be swapped at run
 * time. The free functions fix the icon, buttons and default answer and call the prompt in use,
 * which at first is the message-box one. The two scope classes wrap that prompt in a decorator:
 * one holds messages back, the other changes the default answer, and both pass on what they don't
 * handle. Each scope owns the prompt it displaced and puts it back when it ends, so scopes must
 * end in the reverse order of their creation.
 */
#include "platform/prompt.h"

#include "platform/perguntas_sem_sim_padrao.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

namespace qvx {
namespace {

std::unique_ptr<Prompt>& current()
{
    // Built on first use, so prompt() has an object to return even before any setPrompt() call.
    static std::unique_ptr<Prompt> p = std::make_unique<MessageBoxPrompt>();
    return p;
}

QMessageBox::Icon toQt(PromptIcon icon)
{
    switch (icon) {
    case PromptIcon::Informacao: return QMessageBox::Information;
    case PromptIcon::Aviso: return QMessageBox::Warning;
    case PromptIcon::Erro: return QMessageBox::Critical;
    case PromptIcon::Pergunta: return QMessageBox::Question;
    }
    // Reached only by a value outside the enumerators.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton toQt(PromptAnswer a)
{
    switch (a) {
    case PromptAnswer::Sim: return QMessageBox::Yes;
    case PromptAnswer::Nao: return QMessageBox::No;
    case PromptAnswer::Cancelar: return QMessageBox::Cancel;
    }
    return QMessageBox::NoButton;
}

}  // namespace

Prompt& prompt() { return *current(); }

std::unique_ptr<Prompt> setPrompt(std::unique_ptr<Prompt> p)
{
    auto previous = std::move(current());
    // Null installs a fresh message-box prompt, because prompt() dereferences the slot without
    // checking it. The slot was emptied by the move above, so it must be refilled on both paths.
    current() = p ? std::move(p) : std::make_unique<MessageBoxPrompt>();
    return previous;
}

// Decorator that queues show() calls in order and forwards ask() and input() at once. It doesn't
// own destino_; the scope that installed it keeps that prompt alive.
class MensagensRetidas::Retencao final : public Prompt {
public:
    explicit Retencao(Prompt* destino) : destino_(destino) {}
    void show(const QString& text, const QString& title, PromptIcon icon) override
    {
        retidas_.push_back({text, title, icon});
    }
    PromptAnswer ask(const QString& text, const QString& title, PromptButtons buttons, PromptAnswer defaultAnswer,
                     PromptIcon icon) override
    {
        return destino_->ask(text, title, buttons, defaultAnswer, icon);
    }
    std::optional<QString> input(const QString& title, const QString& label, const QString& initial,
                                 bool secret) override
    {
        return destino_->input(title, label, initial, secret);
    }

    struct Mensagem {
        QString texto, titulo;
        PromptIcon icone;
    };
    std::vector<Mensagem> retidas_;

private:
    Prompt* destino_;
};

MensagensRetidas::MensagensRetidas()
{
    // The address of the prompt in use is taken before the swap. Ownership of that same object
    // then moves to anterior_, so the pointer stays valid while the scope lives.
    auto retencao = std::make_unique<Retencao>(&prompt());
    retencao_ = retencao.get();
    anterior_ = setPrompt(std::move(retencao));
}

MensagensRetidas::~MensagensRetidas()
{
    // The messages are taken out first because the next statement destroys the decorator:
    // setPrompt() returns it and the result is dropped, leaving retencao_ dangling.
    const std::vector<Retencao::Mensagem> retidas = std::move(retencao_->retidas_);
    setPrompt(std::move(anterior_));
    // Shown only after the earlier prompt is back, otherwise they would be queued again. With
    // nested scopes that prompt is the outer decorator, so the inner messages wait for the outer
    // scope to end.
    for (const Retencao::Mensagem& m : retidas)
        prompt().show(m.texto, m.titulo, m.icone);
}

namespace {

// Decorator that replaces the default answer of questions and forwards the rest unchanged. The
// window pointer is only compared, never dereferenced.
class SemSimPadrao final : public Prompt {
public:
    SemSimPadrao(Prompt* destino, const QWidget* janela) : destino_(destino), janela_(janela) {}
    void show(const QString& text, const QString& title, PromptIcon icon) override
    {
        destino_->show(text, title, icon);
    }
    PromptAnswer ask(const QString& text, const QString& title, PromptButtons buttons, PromptAnswer padrao,
                     PromptIcon icon) override
    {
        // With no modal window active, or with janela_ itself as the modal one, the caller's
        // default is overridden. Another modal window on top keeps the default it asked for.
        const QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != janela_)
            return destino_->ask(text, title, buttons, padrao, icon);  // a dialog opened over the window
        return destino_->ask(text, title, buttons,
                             buttons == PromptButtons::SimNao ? PromptAnswer::Nao : PromptAnswer::Cancelar, icon);
    }
    std::optional<QString> input(const QString& title, const QString& label, const QString& initial,
                                 bool secret) override
    {
        return destino_->input(title, label, initial, secret);
    }

private:
    Prompt* destino_;
    const QWidget* janela_;
};

}  // namespace

PerguntasSemSimPadrao::PerguntasSemSimPadrao(const QWidget* janela)
    : anterior_(setPrompt(std::make_unique<SemSimPadrao>(&prompt(), janela)))
{
}

PerguntasSemSimPadrao::~PerguntasSemSimPadrao()
{
    // The displaced decorator comes back as a temporary and is destroyed here, after the earlier
    // prompt is already in place.
    setPrompt(std::move(anterior_));
}

void informar(const QString& text, const QString& title) { prompt().show(text, title, PromptIcon::Informacao); }
void avisar(const QString& text, const QString& title) { prompt().show(text, title, PromptIcon::Aviso); }
void mostrarErro(const QString& text, const QString& title) { prompt().show(text, title, PromptIcon::Erro); }

bool perguntarSimNao(const QString& text, const QString& title, bool defaultNo)
{
    // Anything but Sim counts as false, so closing the box is a refusal even when Sim was the
    // default.
    return prompt().ask(text, title, PromptButtons::SimNao,
                        defaultNo ? PromptAnswer::Nao : PromptAnswer::Sim, PromptIcon::Pergunta)
           == PromptAnswer::Sim;
}

PromptAnswer perguntarSimNaoCancelar(const QString& text, const QString& title)
{
    return prompt().ask(text, title, PromptButtons::SimNaoCancelar, PromptAnswer::Sim, PromptIcon::Pergunta);
}

void MessageBoxPrompt::show(const QString& text, const QString& title, PromptIcon icon)
{
    QMessageBox box(toQt(icon), title, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

PromptAnswer MessageBoxPrompt::ask(const QString& text, const QString& title, PromptButtons buttons,
                                   PromptAnswer defaultAnswer, PromptIcon icon)
{
    QMessageBox::StandardButtons set = QMessageBox::Yes | QMessageBox::No;
    if (buttons == PromptButtons::SimNaoCancelar)
        set |= QMessageBox::Cancel;
    QMessageBox box(toQt(icon), title, text, set, QApplication::activeWindow());
    // The captions are set by hand, so they read the same whatever translation Qt has loaded.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Sim"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Não"));
    // button() returns null for a button that isn't in the set, so Cancel may be touched only when
    // it was added above.
    if (buttons == PromptButtons::SimNaoCancelar)
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("Cancelar"));
    box.setDefaultButton(toQt(defaultAnswer));
    switch (box.exec()) {
    case QMessageBox::Yes: return PromptAnswer::Sim;
    case QMessageBox::No: return PromptAnswer::Nao;
    // Any other result becomes the mildest answer the question offers, so a SimNao question never
    // returns Cancelar.
    default: return buttons == PromptButtons::SimNao ? PromptAnswer::Nao : PromptAnswer::Cancelar;
    }
}

std::optional<QString> MessageBoxPrompt::input(const QString& title, const QString& label,
                                               const QString& initial, bool secret)
{
    // The flag tells a cancelled box from an accepted empty text, which is returned as an empty
    // string rather than nullopt.
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), title, label,
                                               secret ? QLineEdit::Password : QLineEdit::Normal,
                                               initial, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

}  // namespace qvx
