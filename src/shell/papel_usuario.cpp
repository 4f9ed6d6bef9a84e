/*
 * Reads the logged user's row on each call and derives both roles from it: support from the stored
 * login, administrator from a column whose null counts as false.
 */
#include "shell/papel_usuario.h"

#include "shell/db/connection.h"
#include "shell/rec_proj.h"

namespace qvx {

bool isLoginSuporte(const QString& loginArmazenado)
{
    // A stored login that differs only in case or outer spaces still matches.
    return loginArmazenado.trimmed().toUpper() == kLoginSuporte;
}

PapelUsuario PapelUsuarioLogado()
{
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select usu_003, coalesce(b_perfil_administrador, false) from usuarios where usu_001 = :id and") +
            kCondicaoUsuarioAtivo,
        {{QStringLiteral("id"), RecProj.iUsuario}});
    if (r.rowCount() == 0)
        return {};
    return {isLoginSuporte(r.text(0, 0)), r.value(0, 1).toBool()};
}

}  // namespace qvx
