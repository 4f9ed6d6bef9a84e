/*
 * Makes the target's folder, hands the bytes to the platform's whole-file writer, and turns a
 * folder that cannot be made or a WholeFileError into a FileWriteError whose Portuguese text names
 * the file through displayPath. One process-wide hook, empty until a test sets it, is called from
 * the callback given to that writer.
 */
#include "shell/settings/atomic_file.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>

#include "platform/environment.h"
#include "platform/files/whole_file.h"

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

}  // namespace

void writeFileAtomically(const QString& path, const QByteArray& content)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        fail(path, QStringLiteral("a pasta não pôde ser criada"));
    try {
        files::writeWholeFile(QFile::encodeName(path).toStdString(), std::string_view(content.data(), content.size()),
                              [&path] {
                                  // Calling an empty std::function throws std::bad_function_call,
                                  // so a run without a hook has to skip it.
                                  if (beforeRenameHook())
                                      beforeRenameHook()(path);
                              });
    } catch (const files::WholeFileError& e) {
        fail(path, QString::fromStdString(e.reason()));
    }
}

void setBeforeRenameHookForTests(std::function<void(const QString& path)> hook)
{
    beforeRenameHook() = std::move(hook);
}

QString displayPath(const QString& path)
{
    // The added slash ends the prefix at a folder boundary: with base /a/b, /a/b/c.xml gives
    // c.xml, while /a/bc/c.xml stays whole.
    const QString base = QDir::cleanPath(environment::baseFolder()) + QLatin1Char('/');
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return clean.startsWith(base) ? clean.mid(base.size()) : clean;
}

}  // namespace qvx::settings
