/*
 * Binds the caller's SettingsFile to the terminal's settings path, and writes a first file through
 * a separate SettingsStore when none could be loaded.
 */
#include "shell/settings/terminal_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "platform/environment.h"
#include "shell/settings/atomic_file.h"
#include "shell/settings/settings_file.h"
#include "shell/settings/settings_store.h"

namespace qvx::settings {

QString caminhoConfiguracaoTerminal() { return environment::pathUnderBase(QStringLiteral("CONF/CONFIGURACAO.XML")); }

void prepararConfiguracaoTerminal(SettingsFile& cdsCFG)
{
    const QString path = caminhoConfiguracaoTerminal();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw FileWriteError(QStringLiteral("A pasta \"%1\" não pôde ser criada.")
                                 .arg(displayPath(QFileInfo(path).absolutePath()))
                                 .toStdString());
    cdsCFG.setFileName(path);

    SettingsStore store(path);
    // A file that was read is left as it is, even without a VERSAO row. A damaged one that could
    // not be kept aside is left too, because save() would throw for it.
    if (store.loaded() || !store.writable())
        return;
    store.setText(QStringLiteral("VERSAO"), QCoreApplication::applicationVersion().trimmed());
    store.save();
}

}  // namespace qvx::settings
