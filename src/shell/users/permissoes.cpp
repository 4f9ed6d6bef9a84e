/*
 * Answers permission questions about the user held in RecProj. Flags are read again through the
 * flag services on each call, so a change in the user's row counts at once. An unknown flag name
 * is reported as an error and denies.
 */
#include "shell/users/permissoes.h"

#include "shell/users/acesso_no_ato.h"

#include "platform/prompt.h"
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
    const auto permitido = flagDoUsuario(RecProj.iUsuario, coluna);
    // An empty optional means the question could not be answered, which is different from a flag
    // that is off.
    if (!permitido) {
        mostrarErro(mensagemPermissaoDesconhecida(coluna));
        return false;
    }
    // A flag that is off returns false without a message here; AcessoNoAto shows the denial
    // through VerificaPermissaoAcesso.
    return *permitido;
}

bool AcessoNoAto(const QStringList& colunas)
{
    const auto permitido = flagsDoUsuario(RecProj.iUsuario, colunas);
    if (!permitido) {
        mostrarErro(mensagemPermissaoDesconhecida(colunas.join(QStringLiteral(", "))));
        return false;
    }
    return VerificaPermissaoAcesso(*permitido);
}

QString mensagemPermissaoDesconhecida(const QString& coluna)
{
    return QStringLiteral("Permissão desconhecida: \"%1\". A operação não foi liberada.").arg(coluna.trimmed());
}

}  // namespace qvx
