/*
 * Converts legacy passwords, then runs a stack-owned login window modally and reports its
 * acceptance.
 */
#include "shell/login/frm_login.h"
#include "shell/modal_dialog.h"
#include "shell/users/conversao_senhas.h"

namespace qvx {

bool Chama_Login(QWidget* owner)
{
    converteSenhasLegadas();
    TfrmLogin login(owner);
    return executarModal(login) == QDialog::Accepted;
}

}  // namespace qvx
