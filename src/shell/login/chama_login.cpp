#include "platform/modal.h"
#include "shell/login/frm_login.h"
#include "shell/users/conversao_senhas.h"

namespace qvx {

bool Chama_Login(QWidget* owner)
{
    converteSenhasLegadas();
    TfrmLogin login(owner);
    return execModal(login) == QDialog::Accepted;
}

}  // namespace qvx
