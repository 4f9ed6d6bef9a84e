#include "shell/settings/atomic_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/environment.h"

namespace qvx::settings {
namespace {

std::function<void(const QString&)>& beforeRenameHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

[[noreturn]] void fail(const QString& path, const QString& reason)
{
    throw FileWriteError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2.")
                             .arg(displayPath(path), reason)
                             .toStdString());
}

QString reason(const QSaveFile& file)
{
    switch (file.error()) {
    case QFileDevice::WriteError:
    case QFileDevice::ResourceError: return QStringLiteral("falha ao escrever os dados (disco cheio?)");
    case QFileDevice::RenameError: return QStringLiteral("o arquivo novo não pôde substituir o anterior");
    default: return QStringLiteral("o arquivo não pôde ser aberto para gravação (permissões da pasta?)");
    }
}

}  // namespace

void writeFileAtomically(const QString& path, const QByteArray& content)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        fail(path, QStringLiteral("a pasta não pôde ser criada"));

    QSaveFile file(path);
    file.setDirectWriteFallback(false);  // never write in place
    if (!file.open(QIODevice::WriteOnly))
        fail(path, reason(file));
    if (file.write(content) != content.size())
        fail(path, reason(file));
    if (beforeRenameHook())
        beforeRenameHook()(path);  // the QSaveFile destructor drops the temporary file should this throw
    if (!file.commit())
        fail(path, reason(file));
}

void setBeforeRenameHookForTests(std::function<void(const QString& path)> hook)
{
    beforeRenameHook() = std::move(hook);
}

QString displayPath(const QString& path)
{
    const QString base = QDir::cleanPath(environment::baseFolder()) + QLatin1Char('/');
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return clean.startsWith(base) ? clean.mid(base.size()) : clean;
}

}  // namespace qvx::settings
