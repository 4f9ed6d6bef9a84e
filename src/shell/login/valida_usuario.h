#pragma once
// The credentials check of the login window and the filling of the login state's user
// part, apart from the window so that both are testable on their own.

#include <QString>

#include "shell/rec_proj.h"
#include "shell/users/autenticacao_usuario.h"

namespace qvx {

// Checks the credentials (autenticaUsuario); on success fills the user, his flags, the
// mail account and the maker's banners into RecProj and returns true. On failure RecProj
// is left as it was.
bool Valida_Usuario(const QString& login, const QString& senha);

// The user part of the login state: name, id, login, support and administrator flags.
void preencheUsuarioLogado(Projeto& estado, const UsuarioAutenticado& usuario, const QString& login);

// The mail account from the terminal settings (EDTSMTPPORT, default 587 also when it holds
// no number; EDTSMTPHOST, EDTSMTPUSER, EDTSMTPPASS) and the maker's banners.
void preencheContaEmailEBanners(Projeto& estado);

// After the user register closes: the logged user's name, login and flags are read again
// from his row, as long as the row is still active. The password is not asked again.
void recarregaUsuarioLogado();

}  // namespace qvx
