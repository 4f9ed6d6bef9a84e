/*
 * Finds active users and checks their passwords. The queries select the rows, but the password is
 * compared here by confereSenha(), not in the SQL. Both functions that return a user build it with
 * daLinha(), whose result leaves the stored hash out.
 */
#include "shell/users/autenticacao_usuario.h"

#include "shell/db/query.h"
#include "shell/rec_proj.h"
#include "shell/users/senha_hash.h"

namespace qvx {
namespace {

// Must list the columns daLinha() reads, plus usu_004 for the password check. The blank at the end
// separates it from the "where" each caller appends.
const QString kSelectUsuario = QStringLiteral(
    "select usu_001, usu_002, usu_003, usu_004, b_perfil_administrador from usuarios ");

UsuarioAutenticado daLinha(const db::Query& q)
{
    return {q.fieldByName("usu_001").asInteger(), q.fieldByName("usu_002").asString(),
            q.fieldByName("usu_003").asString(), q.fieldByName("b_perfil_administrador").asBoolean()};
}

}  // namespace

std::optional<UsuarioAutenticado> autenticaUsuario(const QString& login, const QString& senha,
                                                   db::Connection& connection)
{
    if (login.trimmed().isEmpty() || senha.isEmpty())
        return std::nullopt;
    db::Query q(connection);
    // kCondicaoUsuarioAtivo is joined without blanks here, so it must bring its own separators at
    // both ends.
    q.setSql(kSelectUsuario + QStringLiteral("where upper(trim(usu_003)) = upper(trim(:login)) and") +
             kCondicaoUsuarioAtivo + QStringLiteral("order by usu_001"));
    q.param(QStringLiteral("login"), login);
    q.open();
    // Logins that differ only in case or outer blanks can match together, so the search goes on
    // past a wrong password; the lowest usu_001 that matches wins.
    for (; !q.eof(); q.next())
        if (confereSenha(senha, q.fieldByName("usu_004").asString()))
            return daLinha(q);
    return std::nullopt;
}

std::optional<UsuarioAutenticado> usuarioAtivo(int idUsuario, db::Connection& connection)
{
    db::Query q(connection);
    q.setSql(kSelectUsuario + QStringLiteral("where usu_001 = :id and") + kCondicaoUsuarioAtivo);
    q.param(QStringLiteral("id"), idUsuario);
    q.open();
    if (q.eof())
        return std::nullopt;
    return daLinha(q);
}

bool VerificaSenhaUsuario(int idUsuario, const QString& senha, db::Connection& connection)
{
    if (senha.isEmpty() || !usuarioAtivo(idUsuario, connection))
        return false;
    db::Query q(connection);
    // usuarioAtivo() does not hand out the hash, so it is read separately; the eof() test covers a
    // row deleted between the two reads.
    q.setSql(QStringLiteral("select usu_004 from usuarios where usu_001 = :id"));
    q.param(QStringLiteral("id"), idUsuario);
    q.open();
    return !q.eof() && confereSenha(senha, q.fieldByName("usu_004").asString());
}

}  // namespace qvx
