/*
 * Connects the export and backup routines to the main window: two actions registered by name, and
 * the automatic backup set as a hook of the menu services.
 */
#include "shell/exportacao/acoes_exportacao.h"

#include "shell/exportacao/arquivo_balanca.h"
#include "shell/exportacao/backup.h"
#include "shell/mainwindow/menu_services.h"
#include "shell/screens/screen_registry.h"

namespace qvx {

void registrarAcoesExportacao(ScreenRegistry& registro)
{
    registro.registerAction(QStringLiteral("RealizarBackup"), [](QWidget*, const ScreenArgs&) { RealizarBackup(); });
    registro.registerAction(QStringLiteral("ExportaArquivoBalanca"), [](QWidget* owner, const ScreenArgs& args) {
        ExportaArquivoBalanca(owner, args.value(QStringLiteral("fabricante")).toString());
    });
    // Not a named action: the menu calls this hook itself.
    servicosMenu().backupAutomatico = [](TfrmMenu&) { BackupAutomatico(); };
}

}  // namespace qvx
