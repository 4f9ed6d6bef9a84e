#pragma once
// Answers the modal windows a test's code opens, in order, instead of blocking in exec():
// each scripted answer receives the dialog as created (not shown unless it shows it), may
// fill its controls and press its buttons, and returns the dialog's result. Records the
// object name of every dialog opened.

#include <QDialog>
#include <QStringList>
#include <deque>
#include <functional>

#include "shell/modal_dialog.h"

namespace qvx::test {

class ModalScope {
public:
    ModalScope();
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

    // The next dialog goes to `answer`; its return value is the dialog's result.
    void answer(std::function<int(QDialog&)> answer);
    // The next dialog, of class D, goes to `act`; the result is the dialog's own after it.
    template <class D>
    void answerAs(std::function<void(D&)> act)
    {
        answer([act](QDialog& d) {
            D* typed = qobject_cast<D*>(&d);
            if (!typed) {
                fail(QStringLiteral("diálogo inesperado: ") + d.objectName());
                return int(QDialog::Rejected);
            }
            act(*typed);
            return d.result();
        });
    }

    const QStringList& opened() const { return opened_; }
    int pending() const { return static_cast<int>(answers_.size()); }

private:
    static void fail(const QString& message);
    int run(QDialog& dialog);

    std::deque<std::function<int(QDialog&)>> answers_;
    QStringList opened_;
};

}  // namespace qvx::test
