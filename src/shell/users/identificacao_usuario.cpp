/*
 * Parses what was asked for and then decides it: the credentials come first, then either a match
 * with the logged user's id or the found user's own flag. Nothing is shown here; the outcome
 * travels in the result, and the id is filled only on approval.
 */
#include "shell/users/identificacao_usuario.h"

#include "shell/rec_proj.h"
#include "shell/users/autenticacao_usuario.h"
#include "shell/users/flags_usuario.h"

namespace qvx {

std::optional<PedidoIdentificacao> interpretaPedidoIdentificacao(const QString& coluna)
{
    if (coluna.trimmed().toUpper() == QLatin1String("TRUE"))
        return PedidoIdentificacao{true, {}};
    if (auto flag = colunaFlagUsuario(coluna))
        return PedidoIdentificacao{false, *flag};
    return std::nullopt;
}

ResultadoIdentificacao identificaUsuario(const PedidoIdentificacao& pedido, const QString& login,
                                         const QString& senha)
{
    using Situacao = ResultadoIdentificacao::Situacao;
    const auto usuario = autenticaUsuario(login, senha);
    // In own-password mode another user's correct credentials end exactly like wrong ones, without
    // a name.
    if (!usuario || (pedido.senhaPropria && usuario->id != RecProj.iUsuario))
        return {Situacao::Invalido, 0, {}};

    bool permitido = pedido.senhaPropria;
    if (!permitido) {
        const auto flag = flagDoUsuario(usuario->id, pedido.coluna);
        // No answer for the flag is Invalido; only a flag read as false is NaoPermitido.
        if (!flag)
            return {Situacao::Invalido, 0, {}};
        permitido = *flag;
    }
    if (!permitido)
        return {Situacao::NaoPermitido, 0, usuario->nome};
    return {Situacao::Autorizado, usuario->id, usuario->nome};
}

}  // namespace qvx
