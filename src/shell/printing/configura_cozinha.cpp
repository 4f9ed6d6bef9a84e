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

int configurarCozinha(const QStringList& argumentos, QTextStream& erros)
{
    QCommandLineParser parser;
    const QCommandLineOption configurar(kOpcaoConfigurarCozinha.mid(2));
    const QCommandLineOption arquivo(QStringLiteral("arquivo"), QString(), QStringLiteral("caminho"));
    parser.addOptions({configurar, arquivo});
    if (!parser.parse(argumentos)) {
        erros << parser.errorText() << Qt::endl;
        return 2;
    }
    const QString caminho = parser.value(arquivo).trimmed();
    if (caminho.isEmpty()) {
        erros << QStringLiteral("Informe o arquivo dos pedidos da cozinha com --arquivo=CAMINHO.") << Qt::endl;
        return 2;
    }
    // The production places whose profile is missing; one set up already is kept.
    QList<LocalImpressao> locais;
    for (int setor = 1; setor <= 5; ++setor)
        if (const std::optional<LocalImpressao> local = LocalDoSetor(setor);
            local && !QFileInfo::exists(CaminhoPerfilImpressora(local->nome)))
            locais << *local;
    if (locais.isEmpty())
        return 0;

    try {
        settings::SettingsFile cdsCFG;
        settings::prepararConfiguracaoTerminal(cdsCFG);
        PerfilImpressora p = PadraoEditorPerfilImpressora();
        p.MODELO = int(escpos::PosModelo::ppTexto);
        p.PAGINADECODIGO = int(escpos::PosPaginaCodigo::pcUTF8);
        // a relative name would be taken under the program's folder, not where it was typed
        p.PORTA = QFileInfo(caminho).absoluteFilePath();
        const QString cfg = settings::caminhoConfiguracaoTerminal();
        for (const LocalImpressao& local : locais) {
            GravaPerfilImpressora(CaminhoPerfilImpressora(local.nome), p);
            GravaIntegerConfig(local.chaveModo, int(ModoImpressao::EscPos), cfg);
        }
        GravaBooelanConfig(QStringLiteral("CKIMPRIMEPEDIDOSCOZINHA"), true, cfg);
    } catch (const settings::SettingsError& e) {
        erros << QString::fromStdString(e.what()) << Qt::endl;
        return 1;
    }
    return 0;
}

}  // namespace qvx
