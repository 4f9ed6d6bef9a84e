/*
 * Tells the program its folder, its terminal name and the time, from one State shared by all the
 * functions. A value that was set wins; otherwise the machine is asked. The folder found is kept
 * from then on, while the name and the clock are asked anew at each call.
 */
#include "platform/environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <optional>
#include <unistd.h>

namespace qvx::environment {
namespace {

struct State {
    std::optional<QString> baseFolder;
    std::optional<QString> computerName;
    std::function<QDateTime()> clock;
};

State& state()
{
    static State s;
    return s;
}

QString executableFolder()
{
    // Qt knows the folder only once the application object exists; before that the link is
    // resolved and its last part cut, so "/opt/app/prog" gives "/opt/app".
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

}  // namespace

QString baseFolder()
{
    if (!state().baseFolder)
        state().baseFolder = executableFolder();
    return *state().baseFolder;
}

void setBaseFolder(const QString& folder) { state().baseFolder = QDir::cleanPath(folder); }

QString pathUnderBase(const QString& relative)
{
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir(baseFolder()).filePath(rel);
}

QString computerName()
{
    if (state().computerName)
        return *state().computerName;
    // The last byte is never offered to gethostname, so a name cut short still ends in zero.
    char buffer[257] = {};
    if (gethostname(buffer, sizeof buffer - 1) != 0)
        return {};
    return QString::fromLocal8Bit(buffer).left(256);
}

void setComputerName(const QString& name) { state().computerName = name; }
void resetComputerName() { state().computerName.reset(); }

QDateTime now() { return state().clock ? state().clock() : QDateTime::currentDateTime(); }
void setClock(std::function<QDateTime()> clock) { state().clock = std::move(clock); }
void resetClock() { state().clock = nullptr; }

}  // namespace qvx::environment
