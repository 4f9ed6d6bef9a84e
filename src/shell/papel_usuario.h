#pragma once
// The logged user's roles read from his row at the moment of the act, never the copy the
// login kept in RecProj: a user deactivated, ended or demoted on another terminal is neither
// the support user nor an administrator from his next guarded action on.

#include <QString>

namespace qvx {

// The condition on a usuarios row that it may log in and act: active (state 4) and not
// ended (dat_001_3 null).
inline const QString kCondicaoUsuarioAtivo = QStringLiteral(" sit_001 = 4 and dat_001_3 is null ");

// The support user is recognised by his stored login alone.
bool isLoginSuporte(const QString& loginArmazenado);

struct PapelUsuario {
    bool suporte = false;
    bool administrador = false;
    bool algum() const { return suporte || administrador; }
};

// The roles of RecProj.iUsuario's row as it is now; none for a missing, inactive or ended user.
PapelUsuario PapelUsuarioLogado();

}  // namespace qvx
