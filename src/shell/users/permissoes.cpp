#include "shell/users/permissoes.h"

#include "platform/prompt.h"
#include "shell/funcao_db.h"
#include "shell/rec_proj.h"
#include "shell/users/flags_usuario.h"

namespace qvx {

bool VerificaPermissaoAcesso(bool permitido)
{
    if (!permitido)
        avisar(QStringLiteral("Acesso negado para o usuário %1!").arg(RecProj.sUsuario));
    return permitido;
}

bool VerificaCaixaAberto()
{
    if (RecProj.iIDCaixa != 0)
        return true;
    informar(QStringLiteral("Não existe caixa aberto para o usuário ") + RecProj.sUsuario + QStringLiteral("!"));
    return false;
}

bool PermissaoUsuarioLogado(const QString& coluna)
{
    const auto flag = colunaFlagUsuario(coluna);
    if (!flag) {
        mostrarErro(mensagemPermissaoDesconhecida(coluna));
        return false;
    }
    bool permitido = false;
    BuscaCampo(permitido, QStringLiteral("select %1 from usuarios where usu_001 = :id").arg(*flag), {}, false,
               {{QStringLiteral("id"), RecProj.iUsuario}});
    return permitido;
}

QString mensagemPermissaoDesconhecida(const QString& coluna)
{
    return QStringLiteral("Permissão desconhecida: \"%1\". A operação não foi liberada.").arg(coluna.trimmed());
}

}  // namespace qvx
