/*
 * Points the program's base folder and secret key folder at temporary ones while a TempTerminal
 * lives, and reads and writes whole fixture files.
 */
#include "support/temp_terminal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "platform/environment.h"
#include "shell/settings/secret_box.h"

namespace qvx::test {

// The current base folder is saved here, before the body replaces it.
TempTerminal::TempTerminal() : previousBase_(environment::baseFolder())
{
    environment::setBaseFolder(base_.path());
    settings::setSecretKeyFolder(keyFolder());
}

TempTerminal::~TempTerminal()
{
    settings::setSecretKeyFolder({});
    environment::setBaseFolder(previousBase_);
    environment::resetClock();
}

QString TempTerminal::keyFolder() const { return QDir(keys_.path()).filePath(QStringLiteral("quorvix")); }

QString TempTerminal::path(const QString& relative) const { return environment::pathUnderBase(relative); }

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // Marks the test as failed without stopping it; the caller goes on with empty content.
    if (!f.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "cannot read " << path.toStdString();
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // QFile does not create missing parent folders, so they are made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
}

}  // namespace qvx::test
