/*
 * Checks the command line, then stores the connection settings and the server for this terminal.
 * Bad arguments return 2 before anything is written; a SettingsError while writing returns 1. The
 * parameters go first to the terminal's settings file through gravarParametrosBanco(), then the
 * server goes to its own file through ArquivoServidor.
 */
#include "shell/startup/configura_banco.h"

#include <QCommandLineParser>

#include "shell/settings/settings_error.h"
#include "shell/settings/settings_file.h"
#include "shell/settings/terminal_settings.h"
#include "shell/startup/arquivo_servidor.h"
#include "shell/startup/parametros_banco.h"

namespace qvx {

int configurarBanco(const QStringList& argumentos, QTextStream& entrada, QTextStream& erros)
{
    QCommandLineParser parser;
    // QCommandLineOption takes names without dashes, so mid(2) cuts the leading "--" off the
    // shared constant.
    const QCommandLineOption configurar(kOpcaoConfigurarBanco.mid(2));
    const QCommandLineOption servidor(QStringLiteral("servidor"), QString(), QStringLiteral("nome"));
    const QCommandLineOption porta(QStringLiteral("porta"), QString(), QStringLiteral("numero"));
    const QCommandLineOption banco(QStringLiteral("banco"), QString(), QStringLiteral("nome"));
    const QCommandLineOption usuario(QStringLiteral("usuario"), QString(), QStringLiteral("papel"));
    const QCommandLineOption senhaStdin(QStringLiteral("senha-stdin"));
    parser.addOptions({configurar, servidor, porta, banco, usuario, senhaStdin});
    if (!parser.parse(argumentos)) {
        erros << parser.errorText() << Qt::endl;
        return 2;
    }
    if (parser.value(servidor).trimmed().isEmpty()) {
        erros << QStringLiteral("Informe o servidor com --servidor=NOME.") << Qt::endl;
        return 2;
    }

    // Options left out keep the defaults of this structure, and all four values are written below.
    // A run without --porta therefore replaces a port stored by an earlier run with the default
    // one.
    db::ConnectionSettings parametros;
    if (parser.isSet(porta)) {
        bool ok = false;
        parametros.port = parser.value(porta).toInt(&ok);
        // "abc" fails the conversion; "70000" converts but falls outside 1 to 65535.
        if (!ok || parametros.port <= 0 || parametros.port > 65535) {
            erros << QStringLiteral("Porta inválida: %1.").arg(parser.value(porta)) << Qt::endl;
            return 2;
        }
    }
    if (parser.isSet(banco))
        parametros.database = parser.value(banco);
    if (parser.isSet(usuario))
        parametros.user = parser.value(usuario);
    if (parser.isSet(senhaStdin))
        parametros.password = entrada.readLine();

    try {
        settings::SettingsFile cdsCFG;
        settings::prepararConfiguracaoTerminal(cdsCFG);
        gravarParametrosBanco(parametros);
        ArquivoServidor cdsConexao;
        cdsConexao.abrir();
        // The trim above serves only the blank test; the name is passed on as typed.
        cdsConexao.setServidor(parser.value(servidor));
        cdsConexao.gravar();
    } catch (const settings::SettingsError& e) {
        erros << QString::fromStdString(e.what()) << Qt::endl;
        return 1;
    }
    return 0;
}

}  // namespace qvx
