/*
 * Handles backup files by the moment written in their names, not by the file system's times.
 * nomesBackup writes that moment and momentoDoNome reads it back while listaPastaBackup builds the
 * lists; from these come two answers, whether a backup is due and which paths are surplus. Nothing
 * is deleted here.
 */
#include "shell/exportacao/retencao_backup.h"

#include <QDir>
#include <algorithm>

namespace qvx::exportacao {

NomesBackup nomesBackup(const QDateTime& momento)
{
    const QString marca = momento.toString(QStringLiteral("_dd_MM_yyyy_hh_mm"));
    return {QStringLiteral("BKP") + marca + QStringLiteral(".backup"), QStringLiteral("BKP") + marca + QStringLiteral(".zip"),
            QStringLiteral("Log") + marca + QStringLiteral(".txt")};
}

QDateTime momentoDoNome(const QString& nomeArquivo)
{
    // "BKP_" and "Log_" both take 4 characters and the pattern is 16 long; a name that doesn't fit
    // gives an invalid moment.
    return QDateTime::fromString(nomeArquivo.mid(4, 16), QStringLiteral("dd_MM_yyyy_hh_mm"));
}

ConteudoPastaBackup listaPastaBackup(const QString& pasta)
{
    const QDir dir(pasta);
    auto lista = [&](const QString& filtro) {
        QList<ArquivoBackup> arquivos;
        for (const QFileInfo& info : dir.entryInfoList({filtro}, QDir::Files))
            arquivos.append({info.absoluteFilePath(), momentoDoNome(info.fileName())});
        return arquivos;
    };
    return {lista(QStringLiteral("*.zip")), lista(QStringLiteral("*.txt"))};
}

bool backupDevido(const ConteudoPastaBackup& conteudo, const QDateTime& agora)
{
    if (conteudo.arquivos.isEmpty())
        return true;
    QDateTime maisRecente;
    for (const ArquivoBackup& a : conteudo.arquivos)
        if (a.momento.isValid() && (!maisRecente.isValid() || a.momento > maisRecente))
            maisRecente = a.momento;
    if (!maisRecente.isValid())
        return true;
    const QDateTime meiaNoite(agora.date(), QTime(0, 0));
    // A backup made at 10:00 today lies 36000 seconds after midnight, hence the absolute value.
    // One made at 10:00 seven days ago gives 6 days and 14 hours, cut to 6, so it falls due the
    // next day.
    const qint64 segundos = qAbs(maisRecente.secsTo(meiaNoite));
    return segundos / 86400 >= 7;
}

QStringList excedentes(QList<ArquivoBackup> arquivos, int manter)
{
    // Invalid moments sort first: they are the oldest.
    std::sort(arquivos.begin(), arquivos.end(), [](const ArquivoBackup& a, const ArquivoBackup& b) {
        if (a.momento.isValid() != b.momento.isValid())
            return !a.momento.isValid();
        return a.momento < b.momento;
    });
    QStringList caminhos;
    // With 5 files and manter 3, i stops at 2 and the two oldest are returned; with 3 or fewer,
    // none.
    for (qsizetype i = 0; i + manter < arquivos.size(); ++i)
        caminhos << arquivos[i].caminho;
    return caminhos;
}

}  // namespace qvx::exportacao
