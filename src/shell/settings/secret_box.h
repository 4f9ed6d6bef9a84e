#pragma once
// Protection of secret values at rest (the certificate password, the NFC-e CSC, the SMTP
// and SAT passwords, ...): AES-256-GCM with a key of this machine kept in an owner-only
// file outside the program folder. A protected value is the marker "QVXAES1:" followed by
// base64 of nonce, cipher text and tag; it is bound to a context (the setting's key), so
// a protected value copied under another key does not open. A value without the marker
// is a clear value from older files and is returned as it is.
//
// Nothing here logs or shows a secret: errors name the problem, never the value.

#include <QString>
#include <stdexcept>

#include "shell/settings/settings_error.h"

namespace qvx::settings {

// what() is a Portuguese reason ("o valor protegido foi alterado ...").
class SecretError : public SettingsError {
public:
    using SettingsError::SettingsError;
};

// The folder of the key file: $XDG_CONFIG_HOME/quorvix, or ~/.config/quorvix, unless set.
QString secretKeyFolder();
// Tests (and installations that keep the key elsewhere) choose the folder; empty restores
// the default. The folder must not lie under the program folder.
void setSecretKeyFolder(const QString& folder);

bool isProtectedSecret(const QString& stored);

// Creates the key (file 0600, folder 0700) on first use. Throws SecretError.
QString protectSecret(const QString& clear, const QString& context);
// The clear value of a protected one, or a clear legacy value unchanged. Throws
// SecretError when the value was altered, belongs to another context or another machine's
// key, or the key file is missing or damaged.
QString unprotectSecret(const QString& stored, const QString& context);

}  // namespace qvx::settings
