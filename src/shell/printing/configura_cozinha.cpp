/*
 * Sets up printing into a file for a group of printing places, from the command line. Both modes
 * take the same path: arquivoDaOpcao gets the file name or an exit code, the mode picks its
 * places, and gravaPerfisArquivo writes the profiles and terminal settings. The exit code is 2 for
 * a bad command line, 1 for a settings error and 0 otherwise.
 */
#include "shell/printing/configura_cozinha.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QList>
#include <optional>

#include "platform/escpos/code_page.h"
#include "platform/escpos/pos_modelo.h"
#include "shell/printing/locais_impressao.h"
#include "shell/printing/perfil_impressora.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/settings_error.h"
#include "shell/settings/settings_file.h"
#include "shell/settings/terminal_settings.h"

namespace qvx {
namespace {

// The file named by --arquivo, or empty after the message (the exit code in `codigo`).
QString arquivoDaOpcao(const QStringList& argumentos, const QString& modo, const QString& faltando,
                       QTextStream& erros, int& codigo)
{
    QCommandLineParser parser;
    // The parser wants option names without dashes, so "--configurar-cozinha" is declared as
    // "configurar-cozinha". Undeclared, the mode's own option would be rejected as unknown.
    const QCommandLineOption configurar(modo.mid(2));
    const QCommandLineOption arquivo(QStringLiteral("arquivo"), QString(), QStringLiteral("caminho"));
    parser.addOptions({configurar, arquivo});
    // Set ahead of the two failure returns below; only a usable path resets it to 0.
    codigo = 2;
    if (!parser.parse(argumentos)) {
        erros << parser.errorText() << Qt::endl;
        return {};
    }
    const QString caminho = parser.value(arquivo).trimmed();
    if (caminho.isEmpty()) {
        erros << faltando << Qt::endl;
        return {};
    }
    codigo = 0;
    return caminho;
}

// Writes the text profile with `caminho` as its port for each of `locais` that has none yet
// and prints that place in ESC/POS mode; `depois` adds the mode's own settings.
int gravaPerfisArquivo(const QList<LocalImpressao>& locais, const QString& caminho, QTextStream& erros,
                       void (*depois)(const QString& cfg))
{
    // Places are filtered before anything is written. When all have a profile, the function ends
    // here with success, and neither the print modes nor the settings of `depois` are touched.
    QList<LocalImpressao> novos;
    for (const LocalImpressao& local : locais)
        if (!QFileInfo::exists(CaminhoPerfilImpressora(local.nome)))
            novos << local;
    if (novos.isEmpty())
        return 0;
    try {
        settings::SettingsFile cdsCFG;
        settings::prepararConfiguracaoTerminal(cdsCFG);
        // One profile serves all the new places, so their printouts share the same file; only the
        // profile's path and the mode key differ per place.
        PerfilImpressora p = PadraoEditorPerfilImpressora();
        p.MODELO = int(escpos::PosModelo::ppTexto);
        p.PAGINADECODIGO = int(escpos::PosPaginaCodigo::pcUTF8);
        // a relative name would be taken under the program's folder, not where it was typed
        p.PORTA = QFileInfo(caminho).absoluteFilePath();
        const QString cfg = settings::caminhoConfiguracaoTerminal();
        for (const LocalImpressao& local : novos) {
            GravaPerfilImpressora(CaminhoPerfilImpressora(local.nome), p);
            GravaIntegerConfig(local.chaveModo, int(ModoImpressao::EscPos), cfg);
        }
        // Null for the cash desk, which has no settings of its own to add.
        if (depois)
            depois(cfg);
    } catch (const settings::SettingsError& e) {
        erros << QString::fromStdString(e.what()) << Qt::endl;
        return 1;
    }
    return 0;
}

}  // namespace

int configurarCozinha(const QStringList& argumentos, QTextStream& erros)
{
    int codigo = 0;
    const QString caminho = arquivoDaOpcao(
        argumentos, kOpcaoConfigurarCozinha,
        QStringLiteral("Informe o arquivo dos pedidos da cozinha com --arquivo=CAMINHO."), erros, codigo);
    // An empty path means the message is already out, and `codigo` holds the exit code to return.
    if (caminho.isEmpty())
        return codigo;
    QList<LocalImpressao> producao;
    // A sector number without a printing place yields no value and is skipped.
    for (int setor = 1; setor <= 5; ++setor)
        if (const std::optional<LocalImpressao> local = LocalDoSetor(setor))
            producao << *local;
    // The lambda must stay without captures to convert to the plain function pointer `depois`; the
    // settings path therefore arrives as its argument.
    return gravaPerfisArquivo(producao, caminho, erros, [](const QString& cfg) {
        GravaBooelanConfig(QStringLiteral("CKIMPRIMEPEDIDOSCOZINHA"), true, cfg);
    });
}

int configurarCaixa(const QStringList& argumentos, QTextStream& erros)
{
    int codigo = 0;
    const QString caminho = arquivoDaOpcao(
        argumentos, kOpcaoConfigurarCaixa,
        QStringLiteral("Informe o arquivo dos cupons do caixa com --arquivo=CAMINHO."), erros, codigo);
    if (caminho.isEmpty())
        return codigo;
    QList<LocalImpressao> caixa;
    // Places are chosen by exact name, so renaming either in LocaisImpressao would silently drop
    // it from this mode.
    for (const LocalImpressao& local : LocaisImpressao())
        if (local.nome == QLatin1String("CAIXA") || local.nome == QLatin1String("DELIVERY"))
            caixa << local;
    return gravaPerfisArquivo(caixa, caminho, erros, nullptr);
}

}  // namespace qvx
