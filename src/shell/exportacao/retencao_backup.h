#pragma once
// The backup folder's archives ("BKP_dd_mm_yyyy_hh_nn.zip") and logs
// ("Log_dd_mm_yyyy_hh_nn.txt"): the names of a run, the moment a name carries, when the
// automatic backup is due, and which old files the retention removes.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace qvx::exportacao {

struct NomesBackup {
    QString dump;     // BKP_..._hh_nn.backup
    QString arquivo;  // BKP_..._hh_nn.zip
    QString log;      // Log_..._hh_nn.txt
};
NomesBackup nomesBackup(const QDateTime& momento);

struct ArquivoBackup {
    QString caminho;
    QDateTime momento;  // invalid when the name carries no valid date: the oldest of all
};

// Characters 5 to 20 of the name, "dd_mm_yyyy_hh_nn".
QDateTime momentoDoNome(const QString& nomeArquivo);

struct ConteudoPastaBackup {
    QList<ArquivoBackup> arquivos;  // *.zip
    QList<ArquivoBackup> logs;      // *.txt
};
ConteudoPastaBackup listaPastaBackup(const QString& pasta);

// Due when the folder holds nothing listed, no archive, or when the newest archive lies 7
// or more whole days from today's midnight.
bool backupDevido(const ConteudoPastaBackup& conteudo, const QDateTime& agora);

// All but the `manter` most recent.
QStringList excedentes(QList<ArquivoBackup> arquivos, int manter = 3);

}  // namespace qvx::exportacao
