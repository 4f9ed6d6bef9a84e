#pragma once
// The decision of the identify dialog, apart from its window: who may approve one
// operation. Any active user holding the flag the caller names authorises it and is
// recorded as its author; in own-password mode only the logged user himself.

#include <QString>
#include <optional>

namespace qvx {

struct PedidoIdentificacao {
    bool senhaPropria = false;  // the logged user retypes his own password
    QString coluna;             // the flag asked for, a column of flagsUsuario()
};

// "TRUE" in any case (ConfirmacaoSenhaSimples passes "true") asks for the logged user's own
// password; a flag of the user table names that flag (surrounding blanks ignored); any other
// text is refused.
std::optional<PedidoIdentificacao> interpretaPedidoIdentificacao(const QString& coluna);

struct ResultadoIdentificacao {
    enum class Situacao { Invalido, NaoPermitido, Autorizado };
    Situacao situacao = Situacao::Invalido;
    int idUsuario = 0;   // the author when authorised, otherwise 0
    QString nomeUsuario; // the user found (authorised or not)
};

// Reads the user with those credentials (autenticaUsuario) and, for a flag, that flag of the
// same row; in own-password mode the user must be the logged one (RecProj.iUsuario).
ResultadoIdentificacao identificaUsuario(const PedidoIdentificacao& pedido, const QString& login,
                                         const QString& senha);

}  // namespace qvx
