/*
 * While a scope lives, every dialog passed to the modal executor consumes the oldest queued
 * answer; a missing answer or a leftover one fails the test.
 */
#include "support/scripted_modal.h"

#include <gtest/gtest.h>

namespace qvx::test {

ModalScope::ModalScope()
{
    setExecutorModal([this](QDialog& d) { return run(d); });
}

ModalScope::~ModalScope()
{
    resetExecutorModal();
    EXPECT_TRUE(answers_.empty()) << answers_.size() << " scripted dialog(s) never opened";
}

void ModalScope::answer(std::function<int(QDialog&)> answer) { answers_.push_back(std::move(answer)); }

void ModalScope::fail(const QString& message) { ADD_FAILURE() << message.toStdString(); }

int ModalScope::run(QDialog& dialog)
{
    opened_ << dialog.objectName();
    if (answers_.empty()) {
        fail(QStringLiteral("diálogo sem resposta: ") + dialog.objectName());
        return QDialog::Rejected;
    }
    // Taken off the queue before it runs, so a dialog opened from inside the answer gets the
    // following one.
    auto answer = std::move(answers_.front());
    answers_.pop_front();
    return answer(dialog);
}

}  // namespace qvx::test
