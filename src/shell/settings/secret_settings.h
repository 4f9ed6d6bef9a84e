#pragma once
// Which keys of the terminal's settings are secret. The settings store protects their
// TEXTO whenever it writes a settings file and unprotects it for every reader, so callers
// read and write them like any other text key.

#include <QString>
#include <QStringList>

namespace qvx::settings {

// The SAT activation code, the SAT network's PPPoE, Wi-Fi and proxy passwords, the
// certificate password, the NF-e proxy password, the NFC-e CSC, the SMTP password and the
// database password.
const QStringList& secretSettingKeys();

// Compared without regard to case or surrounding blanks, so a key written with another
// case or a stray blank is protected too.
bool isSecretSetting(const QString& key);

}  // namespace qvx::settings
