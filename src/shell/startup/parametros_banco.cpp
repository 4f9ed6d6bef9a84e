/*
 * Reads and writes the port, database, role and password in the terminal's settings file. Reading
 * starts from the ConnectionSettings defaults and replaces the port, database or role only with a
 * usable value, so a blank name or an impossible port falls back to its default.
 */
#include "shell/startup/parametros_banco.h"

#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"

namespace qvx {

db::ConnectionSettings lerParametrosBanco()
{
    const QString arquivo = settings::caminhoConfiguracaoTerminal();
    db::ConnectionSettings p;
    const int porta = LerIntegerConfig(kChaveBancoPorta, arquivo, p.port);
    // A stored 0 or 70000 leaves the default port in place.
    if (porta > 0 && porta < 65536)
        p.port = porta;
    const QString nome = LerStringConfig(kChaveBancoNome, arquivo, p.database).trimmed();
    if (!nome.isEmpty())
        p.database = nome;
    const QString usuario = LerStringConfig(kChaveBancoUsuario, arquivo, p.user).trimmed();
    if (!usuario.isEmpty())
        p.user = usuario;
    // Not trimmed, unlike the names above: blanks can be part of a password.
    p.password = LerStringConfig(kChaveBancoSenha, arquivo, QString());
    return p;
}

void gravarParametrosBanco(const db::ConnectionSettings& parametros)
{
    const QString arquivo = settings::caminhoConfiguracaoTerminal();
    GravaIntegerConfig(kChaveBancoPorta, parametros.port, arquivo);
    GravaStringConfig(kChaveBancoNome, parametros.database, arquivo);
    GravaStringConfig(kChaveBancoUsuario, parametros.user, arquivo);
    GravaStringConfig(kChaveBancoSenha, parametros.password, arquivo);
}

// Leading blanks do not count: " /tmp" is a socket folder, "servidor1" is not.
bool isPastaSocket(const QString& servidor) { return servidor.trimmed().startsWith(QLatin1Char('/')); }

}  // namespace qvx
