#pragma once
// The database refusals of the back-office writes in Portuguese (shell/db/recusa_banco.h),
// and a register window's save refused, its fields named as the window shows them.

#include "shell/db/recusa_banco.h"

namespace qvx {
class TfrmModeloCadastroSimples;
}

namespace qvx::backoffice {

using db::CampoGravado;
using db::MensagemFalhaGravacao;
using db::MensagemRecusaBanco;
using db::RelancaRecusaBanco;

// The refusal of a register window's save, its fields named as the window shows them.
QString MensagemRecusaCadastro(const TfrmModeloCadastroSimples& tela, const db::DbError& erro);

}  // namespace qvx::backoffice
