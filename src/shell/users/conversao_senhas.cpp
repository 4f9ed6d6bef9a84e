/*
 * Replaces stored passwords that are not yet hashes with their hashes and returns how many rows
 * changed. Rows already converted are skipped, so it can be run again.
 */
#include "shell/users/conversao_senhas.h"

#include "shell/db/query.h"

namespace qvx {

int converteSenhasLegadas(db::Connection& connection, int iteracoes)
{
    db::Query q(connection);
    q.setSql(QStringLiteral("select usu_001, usu_004 from usuarios where coalesce(usu_004, '') <> '' order by usu_001"));
    q.open();
    int convertidas = 0;
    for (; !q.eof(); q.next()) {
        const QString armazenado = q.fieldByName("usu_004").asString();
        // Hashing a hash again would make the user's real password stop matching.
        if (isHashSenha(armazenado))
            continue;
        // The test on the old value leaves alone a password changed since the select; that update
        // touches no row and adds nothing to the count.
        const db::Result r = connection.exec(
            QStringLiteral("update usuarios set usu_004 = :hash where usu_001 = :id and usu_004 = :antigo"),
            {{QStringLiteral("hash"), geraHashSenha(armazenado, iteracoes)},
             {QStringLiteral("id"), q.fieldByName("usu_001").asInteger()},
             {QStringLiteral("antigo"), armazenado}});
        convertidas += r.rowsAffected();
    }
    return convertidas;
}

}  // namespace qvx
