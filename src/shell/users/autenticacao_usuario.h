#pragma once
// Looking a user up by his credentials, as the login and the identify dialog do: only an
// active row (state 4, not cancelled) whose login matches the typed one without regard to
// case or surrounding blanks, and whose stored hash matches the password.

#include <QString>
#include <optional>

#include "shell/db/connection.h"
#include "shell/papel_usuario.h"

namespace qvx {

struct UsuarioAutenticado {
    int id = 0;
    QString nome;
    QString login;  // as stored
    bool administrador = false;
};

std::optional<UsuarioAutenticado> autenticaUsuario(const QString& login, const QString& senha,
                                                   db::Connection& connection = db::mainConnection());

// The user's row when it is still active and not cancelled.
std::optional<UsuarioAutenticado> usuarioAtivo(int idUsuario, db::Connection& connection = db::mainConnection());

// Whether `senha` is the password of the active user `idUsuario`, as the touch screens ask
// when a waiter picks his name on a pad: the row through usuarioAtivo, the stored hash
// through confereSenha. An empty stored password never matches, and nothing is logged.
bool VerificaSenhaUsuario(int idUsuario, const QString& senha, db::Connection& connection = db::mainConnection());

}  // namespace qvx
