/*
 * Holds the list of setting names whose text is stored encrypted, and the test that SettingsStore
 * applies on reading and writing.
 */
#include "shell/settings/secret_settings.h"

namespace qvx::settings {

const QStringList& secretSettingKeys()
{
    // Without its name here, a text already protected would be returned by SettingsStore::text
    // with its marker.
    static const QStringList keys = {
        QStringLiteral("EDSATCODATIVACAO"),    QStringLiteral("EDSATREDESENHA"),
        QStringLiteral("EDSATREDECODIGO"),     QStringLiteral("EDSATREDEPROXYSENHA"),
        QStringLiteral("EDNFCESENHACERTIFICADO"), QStringLiteral("EDNFCEPROXYSENHA"),
        QStringLiteral("EDNFCETOKEN"),         QStringLiteral("EDTSMTPPASS"),
        QStringLiteral("BANCO_SENHA"),
    };
    return keys;
}

bool isSecretSetting(const QString& key)
{
    return secretSettingKeys().contains(key.trimmed(), Qt::CaseInsensitive);
}

}  // namespace qvx::settings
