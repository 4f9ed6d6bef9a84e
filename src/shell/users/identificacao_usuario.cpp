#include "shell/users/identificacao_usuario.h"

#include "shell/funcao_db.h"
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
    if (!usuario || (pedido.senhaPropria && usuario->id != RecProj.iUsuario))
        return {Situacao::Invalido, 0, {}};

    bool permitido = pedido.senhaPropria;
    if (!permitido) {
        // The column passed the fixed list of flags; only then does it reach the statement.
        const auto coluna = colunaFlagUsuario(pedido.coluna);
        if (!coluna)
            return {Situacao::Invalido, 0, {}};
        BuscaCampo(permitido, QStringLiteral("select %1 from usuarios where usu_001 = :id").arg(*coluna), {}, false,
                   {{QStringLiteral("id"), usuario->id}});
    }
    if (!permitido)
        return {Situacao::NaoPermitido, 0, usuario->nome};
    return {Situacao::Autorizado, usuario->id, usuario->nome};
}

}  // namespace qvx
