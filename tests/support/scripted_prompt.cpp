/*
 * Questions and input boxes draw from two separate first-in, first-out queues, while every call,
 * messages included, goes into one shared log in the order shown. PromptScope swaps this prompt in
 * and later puts the previous one back.
 */
#include "support/scripted_prompt.h"

#include <gtest/gtest.h>

namespace qvx::test {

void ScriptedPrompt::show(const QString& text, const QString& title, PromptIcon icon)
{
    calls_.append({PromptCall::Kind::Message, text, title, icon});
}

PromptAnswer ScriptedPrompt::ask(const QString& text, const QString& title, PromptButtons buttons,
                                 PromptAnswer defaultAnswer, PromptIcon icon)
{
    calls_.append({PromptCall::Kind::Question, text, title, icon, buttons, defaultAnswer});
    if (answers_.empty()) {
        ADD_FAILURE() << "unscripted question: " << text.toStdString();
        // The test is already marked failed; the default only lets the code under test continue.
        return defaultAnswer;
    }
    const PromptAnswer a = answers_.front();
    answers_.pop_front();
    return a;
}

std::optional<QString> ScriptedPrompt::input(const QString& title, const QString& label, const QString&, bool)
{
    // The label is logged as the text, so texts() includes it; the initial value and the secret
    // flag are not recorded.
    calls_.append({PromptCall::Kind::Input, label, title});
    if (inputs_.empty()) {
        ADD_FAILURE() << "unscripted input: " << label.toStdString();
        return std::nullopt;
    }
    const ScriptedInput typed = inputs_.front();
    inputs_.pop_front();
    if (typed.cancelled)
        return std::nullopt;
    return typed.text;
}

QStringList ScriptedPrompt::texts() const
{
    QStringList out;
    for (const auto& c : calls_)
        out << c.text;
    return out;
}

// Drops unused answers as well as the log, without reporting them.
void ScriptedPrompt::clear()
{
    calls_.clear();
    answers_.clear();
    inputs_.clear();
}

PromptScope::PromptScope()
{
    auto p = std::make_unique<ScriptedPrompt>();
    // Kept before ownership moves to setPrompt; the pointer is for use only while this prompt
    // stays installed.
    prompt_ = p.get();
    previous_ = setPrompt(std::move(p));
}

PromptScope::~PromptScope() { setPrompt(std::move(previous_)); }

}  // namespace qvx::test
