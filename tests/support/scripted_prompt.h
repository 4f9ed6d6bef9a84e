#pragma once
// A prompt that answers from a script and records what the program showed, so tests can
// assert the exact texts, titles and icons.

#include <QList>
#include <QString>
#include <deque>
#include <memory>
#include <optional>

#include "platform/prompt.h"

namespace qvx::test {

struct PromptCall {
    enum class Kind { Message, Question, Input } kind;
    QString text;
    QString title;
    PromptIcon icon = PromptIcon::Informacao;
    PromptButtons buttons = PromptButtons::SimNao;
    PromptAnswer defaultAnswer = PromptAnswer::Sim;
};

class ScriptedPrompt final : public Prompt {
public:
    void show(const QString& text, const QString& title, PromptIcon icon) override;
    PromptAnswer ask(const QString& text, const QString& title, PromptButtons buttons, PromptAnswer defaultAnswer,
                     PromptIcon icon) override;
    std::optional<QString> input(const QString& title, const QString& label, const QString& initial,
                                 bool secret) override;

    void answer(PromptAnswer a) { answers_.push_back(a); }
    // Nothing stands for the user cancelling the input box.
    void type(std::optional<QString> text) { inputs_.push_back({!text.has_value(), text.value_or(QString())}); }

    const QList<PromptCall>& calls() const { return calls_; }
    QStringList texts() const;
    void clear();

private:
    QList<PromptCall> calls_;
    std::deque<PromptAnswer> answers_;
    struct ScriptedInput {
        bool cancelled;
        QString text;
    };
    std::deque<ScriptedInput> inputs_;
};

// Installs a scripted prompt for the lifetime of the object.
class PromptScope {
public:
    PromptScope();
    ~PromptScope();
    ScriptedPrompt& operator*() { return *prompt_; }
    ScriptedPrompt* operator->() { return prompt_; }

private:
    ScriptedPrompt* prompt_;
    std::unique_ptr<Prompt> previous_;
};

}  // namespace qvx::test
