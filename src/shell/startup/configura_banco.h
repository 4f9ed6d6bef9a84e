#pragma once
// The installation's command-line mode that points this terminal at its database without
// the server dialog, as the demo's run script does:
//
//   quorvix --configurar-banco --servidor=NOME [--porta=N] [--banco=NOME]
//           [--usuario=PAPEL] [--senha-stdin]
//
// It prepares CONF/CONFIGURACAO.XML, stores the port, database, role and (read from the
// first line of the standard input, never from the command line) the password, protected
// with this machine's key, and writes CONF/SERVER.XML with the server. Nothing connects.

#include <QStringList>
#include <QTextStream>

namespace qvx {

inline const QString kOpcaoConfigurarBanco = QStringLiteral("--configurar-banco");

// Returns the process's exit code; messages go to `erros`.
int configurarBanco(const QStringList& argumentos, QTextStream& entrada, QTextStream& erros);

}  // namespace qvx
