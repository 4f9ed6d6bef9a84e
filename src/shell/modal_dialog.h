#pragma once
// Every modal dialog of the shell is run through here, so that a test can answer a dialog
// (set its fields, press its buttons) instead of blocking in exec().

#include <QDialog>
#include <functional>

namespace qvx {

// Runs the dialog modally and returns its result.
int executarModal(QDialog& dialogo);
// Shows the dialog window-modal and returns at once (its end comes as its finished signal), for
// a dialog over work that goes on meanwhile. Tests: the runner set below answers it as it
// answers executarModal, its result given to the dialog unless the answer closed it.
void abrirModal(QDialog& dialogo);
// Tests: the runner used instead of exec() until reset.
void setExecutorModal(std::function<int(QDialog&)> executor);
void resetExecutorModal();

}  // namespace qvx
