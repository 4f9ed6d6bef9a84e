/*
 * Wraps greedily: a word joins the current line while the measured width allows, else it starts
 * the next.
 */
#include "shell/widgets/legenda_quebrada.h"

#include <QFontMetrics>
#include <QStringList>

namespace qvx {

QString QuebraEmLinhas(const QFontMetrics& metricas, const QString& texto, int largura)
{
    if (largura <= 0 || metricas.horizontalAdvance(texto) <= largura)
        return texto;
    QStringList linhas;
    QString linha;
    for (const QString& palavra : texto.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString junta = linha.isEmpty() ? palavra : linha + QLatin1Char(' ') + palavra;
        // An empty line takes its word unmeasured, so an overwide first word puts no blank line
        // before it.
        if (!linha.isEmpty() && metricas.horizontalAdvance(junta) > largura) {
            linhas << linha;
            linha = palavra;
        } else {
            linha = junta;
        }
    }
    linhas << linha;
    return linhas.join(QLatin1Char('\n'));
}

}  // namespace qvx
