#pragma once
// A child program started by its path with an argument list (never through a shell) and
// waited for, with extra environment entries (a password reaches it only that way) and its
// standard error written to a file when asked.

#include <QProcessEnvironment>
#include <atomic>
#include <chrono>
#include <functional>
#include <QString>
#include <QStringList>

namespace qvx::exportacao {

struct ProgramaExterno {
    QString programa;
    QStringList argumentos;
    QString pastaTrabalho;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    QString arquivoErros;  // empty: standard error discarded
    // While it runs: how far it got (the bytes it wrote, say). A run whose progress stays
    // where it was for `semProgresso` is ended (zero: no bound), and one whose `cancelar` is set.
    std::function<qint64()> progresso;
    std::chrono::milliseconds semProgresso{0};
    const std::atomic<bool>* cancelar = nullptr;
    bool soDono = false;  // what it creates is readable by its owner only (its own umask)
};

struct ResultadoPrograma {
    bool iniciou = false;
    int codigoSaida = -1;  // -1 when it did not start or ended by a signal
    bool parado = false;     // ended here: no progress for its bound
    bool cancelado = false;  // ended here: cancelled
    bool ok() const { return iniciou && codigoSaida == 0; }
};

ResultadoPrograma executaPrograma(const ProgramaExterno& programa);

}  // namespace qvx::exportacao
