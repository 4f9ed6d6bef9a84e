#pragma once
// How this terminal logs in to the database, beside the server of CONF/SERVER.XML: the
// installation's settings in CONF/CONFIGURACAO.XML, with the defaults of the system.
//
//   BANCO_PORTA    NUMERO  port, 5432
//   BANCO_NOME     TEXTO   database, "BRAVENTIX"
//   BANCO_USUARIO  TEXTO   role, "postgres"
//   BANCO_SENHA    TEXTO   password, a secret setting (stored protected); empty for none
//
// The server itself may be a host name or an address, as the server dialog takes it; a
// text that begins with "/" names the socket folder of a server on this machine (the demo
// and test clusters), which has no address to retry by.

#include <QString>

#include "shell/db/connection.h"

namespace qvx {

inline const QString kChaveBancoPorta = QStringLiteral("BANCO_PORTA");
inline const QString kChaveBancoNome = QStringLiteral("BANCO_NOME");
inline const QString kChaveBancoUsuario = QStringLiteral("BANCO_USUARIO");
inline const QString kChaveBancoSenha = QStringLiteral("BANCO_SENHA");

// Everything but the server, read from the terminal's settings file.
db::ConnectionSettings lerParametrosBanco();
// Stores the port, database, role and password (protected; an empty one removes the key).
// Throws settings::SettingsError.
void gravarParametrosBanco(const db::ConnectionSettings& parametros);

bool isPastaSocket(const QString& servidor);

}  // namespace qvx
