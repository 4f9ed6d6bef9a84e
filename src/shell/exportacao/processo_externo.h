#pragma once
// A child program started by its path with an argument list (never through a shell) and
// waited for, with extra environment entries (a password reaches it only that way) and its
// standard error written to a file when asked.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace qvx::exportacao {

struct ProgramaExterno {
    QString programa;
    QStringList argumentos;
    QString pastaTrabalho;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    QString arquivoErros;  // empty: standard error discarded
};

struct ResultadoPrograma {
    bool iniciou = false;
    int codigoSaida = -1;  // -1 when it did not start or ended by a signal
    bool ok() const { return iniciou && codigoSaida == 0; }
};

ResultadoPrograma executaPrograma(const ProgramaExterno& programa);

}  // namespace qvx::exportacao
