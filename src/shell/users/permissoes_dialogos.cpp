// The permission services that open a dialog, each through the modal-dialog helper.

#include "platform/prompt.h"
#include "shell/modal_dialog.h"
#include "shell/users/frm_confirmacao_senha.h"
#include "shell/users/frm_memo.h"
#include "shell/users/permissoes.h"

namespace qvx {
namespace {

// Shared by both password confirmations. The name is parsed before a window exists, so an unknown
// one costs an error message and no dialog. After the modal run only a Tag of 1 counts as
// approval.
bool identifica(const QString& coluna, int& idUsuario, QWidget* owner)
{
    // Cleared first, so that the early return cannot leave an id from an earlier call with the
    // caller.
    idUsuario = 0;
    const auto pedido = interpretaPedidoIdentificacao(coluna);
    if (!pedido) {
        mostrarErro(mensagemPermissaoDesconhecida(coluna));
        return false;
    }
    TfrmConfirmacaoSenha dialogo(*pedido, owner);
    executarModal(dialogo);
    idUsuario = dialogo.Tag == 1 ? dialogo.idUsuario : 0;
    return dialogo.Tag == 1;
}

}  // namespace

bool ConfirmacaoSenha(const QString& coluna, int& idUsuario, QWidget* owner)
{
    return identifica(coluna, idUsuario, owner);
}

bool ConfirmacaoSenhaSimples(QWidget* owner)
{
    // The id is dropped: in this mode identificaUsuario authorises only the logged user.
    int idUsuario = 0;
    return identifica(QStringLiteral("true"), idUsuario, owner);
}

QString Chama_Justificativa(const QString& caption, const QString& titulo, const QString& textoTitulo, QWidget* owner)
{
    TfrmMemo dialogo(caption, titulo, textoTitulo, owner);
    executarModal(dialogo);
    return dialogo.justificativa();
}

}  // namespace qvx
