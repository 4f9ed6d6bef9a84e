#pragma once
// Users for the login tests, stored the way the user register stores them: a hash of the
// password (with few iterations, to keep the suite quick), a state and chosen flags.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "shell/rec_proj.h"
#include "shell/users/senha_hash.h"
#include "support/test_database.h"

namespace qvx::test {

inline constexpr int kIteracoesTeste = 1000;

// Every field has its default, so that a test names only the fields it cares about.
struct NovoUsuario {
    int id = 0;
    QString nome{};
    QString login{};
    QString senha{};
    int situacao = 4;
    bool cancelado = false;
    QStringList flags{};  // set to true
};

inline void insereUsuario(const NovoUsuario& u)
{
    testConnection().exec(
        QStringLiteral("insert into usuarios (usu_001, usu_002, usu_003, usu_004, sit_001, dat_001_3) "
                       "values (:id, :nome, :login, :hash, :sit, case when :cancelado then localtimestamp end)"),
        {{"id", u.id},
         {"nome", u.nome},
         {"login", u.login},
         {"hash", u.senha.isEmpty() ? QString() : geraHashSenha(u.senha, kIteracoesTeste)},
         {"sit", u.situacao},
         {"cancelado", u.cancelado}});
    for (const QString& flag : u.flags)  // flag names are the test's own constants
        execSql(QStringLiteral("update usuarios set %1 = true where usu_001 = %2").arg(flag).arg(u.id));
}

// A clean database with two companies (or one) and no users; the login state cleared.
inline void limpaBase(int empresas = 2)
{
    testConnection();
    execSql(QStringLiteral("truncate usuarios, empresas cascade"));
    for (int i = 1; i <= empresas; ++i)
        execSql(QStringLiteral("insert into empresas (emp_001, emp_002) values (%1, 'Empresa %1')").arg(i));
    RecProj = Projeto{};
}

}  // namespace qvx::test
