/*
 * Sends modal dialogs either to Qt's own exec() and open() or to one replaceable runner that both
 * functions share.
 */
#include "shell/modal_dialog.h"

#include <QPointer>
#include <memory>

namespace qvx {
namespace {

std::function<int(QDialog&)>& executor()
{
    static std::function<int(QDialog&)> e;
    return e;
}

}  // namespace

int executarModal(QDialog& dialogo) { return executor() ? executor()(dialogo) : dialogo.exec(); }

void abrirModal(QDialog& dialogo)
{
    if (!executor()) {
        dialogo.open();
        return;
    }
    // The runner may destroy the dialog while answering it, so this guarded pointer is tested
    // before the dialog is touched again.
    QPointer<QDialog> aberto(&dialogo);
    const auto fechou = std::make_shared<bool>(false);
    const auto conexao = QObject::connect(&dialogo, &QDialog::finished, [fechou] { *fechou = true; });
    const int resultado = executor()(dialogo);
    if (!aberto)
        return;
    QObject::disconnect(conexao);
    // When the answer already closed the dialog, done() here would emit finished a second time.
    if (!*fechou)
        aberto->done(resultado);
}

void setExecutorModal(std::function<int(QDialog&)> e) { executor() = std::move(e); }

void resetExecutorModal() { executor() = nullptr; }

}  // namespace qvx
