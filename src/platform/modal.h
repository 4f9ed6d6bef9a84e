#pragma once
// One door for every modal window of the system. Production runs the dialog's own event
// loop; tests install a handler that answers the dialog (fills its controls, presses its
// buttons) and returns the result, so nothing blocks in exec().

#include <QDialog>
#include <functional>

namespace qvx {

// Receives the dialog ready to be shown; returns its result (QDialog::Accepted, ...).
using ModalHandler = std::function<int(QDialog&)>;

// Shows the dialog modally and returns its result.
int execModal(QDialog& dialog);

// Installs a handler for the process and returns the previous one; an empty handler
// restores the dialog's own event loop.
ModalHandler setModalHandler(ModalHandler handler);

}  // namespace qvx
