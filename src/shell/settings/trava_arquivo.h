#pragma once
// The exclusive lock a settings file is written under: an flock on "<file>.lock" beside it,
// held for the whole read-change-rename of one write, so two programs (or two windows)
// writing the same file one key each never lose each other's key. Readers take no lock:
// the file they read is always a whole one (it is replaced by a rename). The lock file is
// removed as the lock is let go.

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>

namespace qvx::settings {

class TravaArquivo {
public:
    // Waits for another writer up to the limit; throws FileWriteError (a Portuguese message
    // naming the file) when the lock file cannot be opened or the lock is not had in time.
    explicit TravaArquivo(const QString& caminhoArquivo, std::chrono::milliseconds espera = kEsperaPadrao);
    ~TravaArquivo();
    TravaArquivo(const TravaArquivo&) = delete;
    TravaArquivo& operator=(const TravaArquivo&) = delete;

    static QString caminhoTrava(const QString& caminhoArquivo);
    // The lock file this lock holds.
    QString caminho() const;

    // A writer holds the lock for one read and one rename; much longer means a stuck program.
    static constexpr std::chrono::milliseconds kEsperaPadrao{10000};

private:
    QByteArray caminho_;
    int fd_ = -1;
};

// For tests: called on the writer's thread each time a lock finds the file held by another
// writer, with the bound it then waits for (empty: nothing called). Set while no writer runs.
void ObservaEsperasDaTrava(std::function<void(std::chrono::milliseconds espera)> observador);

}  // namespace qvx::settings
