/*
 * Serialises the writers of one file by an flock on a lock file beside it, taken in the
 * constructor and let go in the destructor. The destructor deletes the lock file, so a lock counts
 * only once the locked descriptor and the path are seen to be the same file. Until then the
 * constructor closes what it opened, pauses and starts over, up to its time limit.
 */
#include "shell/settings/trava_arquivo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "shell/settings/atomic_file.h"

namespace qvx::settings {
namespace {

constexpr auto kIntervalo = std::chrono::milliseconds(5);

std::function<void(std::chrono::milliseconds)> gObservador;

[[noreturn]] void falha(const QString& caminho, const QString& motivo)
{
    throw FileWriteError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2; as configurações não foram "
                                        "gravadas.")
                             .arg(displayPath(caminho), motivo)
                             .toStdString());
}

}  // namespace

QString TravaArquivo::caminhoTrava(const QString& caminhoArquivo) { return caminhoArquivo + QStringLiteral(".lock"); }

QString TravaArquivo::caminho() const { return QFile::decodeName(caminho_); }

TravaArquivo::TravaArquivo(const QString& caminhoArquivo, std::chrono::milliseconds espera)
    : caminho_(QFile::encodeName(caminhoTrava(caminhoArquivo)))
{
    if (!QDir().mkpath(QFileInfo(caminhoArquivo).absolutePath()))
        falha(caminhoArquivo, QStringLiteral("a pasta não pôde ser criada"));
    const auto limite = std::chrono::steady_clock::now() + espera;
    for (bool esperando = false;; esperando = true) {
        // Opened afresh on each try, since a descriptor kept from the last one may belong to a
        // lock file already unlinked. O_CLOEXEC keeps a program started meanwhile from inheriting
        // the lock.
        fd_ = ::open(caminho_.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd_ < 0)
            falha(caminhoArquivo, QStringLiteral("o arquivo de trava \"%1\" não pôde ser criado")
                                      .arg(displayPath(caminhoTrava(caminhoArquivo))));
        // LOCK_NB returns at once instead of blocking, which lets the loop keep the time limit.
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            // the holder before us removes the lock file as it lets go: ours must still be
            // the one at the path, else another writer may hold a new one
            struct stat aberto {}, atual {};
            if (::fstat(fd_, &aberto) == 0 && ::stat(caminho_.constData(), &atual) == 0 &&
                aberto.st_dev == atual.st_dev && aberto.st_ino == atual.st_ino)
                return;
        } else if (errno != EWOULDBLOCK && errno != EINTR) {
            ::close(fd_);
            // The destructor does not run when a constructor throws, so the descriptor is closed
            // by hand before falha().
            fd_ = -1;
            falha(caminhoArquivo, QStringLiteral("ele não pôde ser travado para a gravação"));
        }
        ::close(fd_);
        fd_ = -1;
        if (!esperando && gObservador)
            gObservador(espera);
        // Tested after a failed try, so a limit of zero still makes one attempt. With 10000 ms and
        // pauses of 5 ms there are at most about 2000.
        if (std::chrono::steady_clock::now() >= limite)
            falha(caminhoArquivo, QStringLiteral("ele está em uso por outro programa"));
        std::this_thread::sleep_for(kIntervalo);
    }
}

void ObservaEsperasDaTrava(std::function<void(std::chrono::milliseconds espera)> observador)
{
    gObservador = std::move(observador);
}

TravaArquivo::~TravaArquivo()
{
    if (fd_ < 0)
        return;
    // removed while still held, so no folder keeps a lock file beside its settings
    ::unlink(caminho_.constData());
    ::close(fd_);
}

}  // namespace qvx::settings
