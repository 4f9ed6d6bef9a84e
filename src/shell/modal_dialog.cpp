#include "shell/modal_dialog.h"

namespace qvx {
namespace {

std::function<int(QDialog&)>& executor()
{
    static std::function<int(QDialog&)> e;
    return e;
}

}  // namespace

int executarModal(QDialog& dialogo) { return executor() ? executor()(dialogo) : dialogo.exec(); }

void setExecutorModal(std::function<int(QDialog&)> e) { executor() = std::move(e); }

void resetExecutorModal() { executor() = nullptr; }

}  // namespace qvx
