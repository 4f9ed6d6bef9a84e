#pragma once
// Whole-file writes of the settings files that never leave a half-written file behind
// (platform/files/whole_file.h), with the message naming the file as the user knows it.

#include <QByteArray>
#include <QString>
#include <functional>
#include <stdexcept>

#include "shell/settings/settings_error.h"

namespace qvx::settings {

// what() is a Portuguese message naming the file and the reason.
class FileWriteError : public SettingsError {
public:
    using SettingsError::SettingsError;
};

// Creates the folder when missing. Throws FileWriteError (a full disk, a path that is a
// symbolic link or not a regular file, ...); the previous file is then intact.
void writeFileAtomically(const QString& path, const QByteArray& content);

// Tests only: runs after the temporary file is complete and before the rename; an
// exception thrown there stands for a write interrupted at that point.
void setBeforeRenameHookForTests(std::function<void(const QString& path)> hook);

// The path as the user knows it: relative to the base folder when it lies under it.
QString displayPath(const QString& path);

}  // namespace qvx::settings
