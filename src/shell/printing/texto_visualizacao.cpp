#include "shell/printing/texto_visualizacao.h"

#include <algorithm>

#include "platform/escpos/pos_tags.h"

namespace qvx {

QString TextoVisualizacao(const QString& texto, int colunas)
{
    const int n = std::max(colunas, 0);
    QString t = texto;
    t.replace(QStringLiteral("</linha_simples>"), QString(n, QLatin1Char('-')), Qt::CaseInsensitive);
    t.replace(QStringLiteral("</linha_dupla>"), QString(n, QLatin1Char('=')), Qt::CaseInsensitive);
    QString out;
    out.reserve(t.size());
    qsizetype i = 0;
    while (i < t.size()) {
        const qsizetype abre = t.indexOf(QLatin1Char('<'), i);
        if (abre < 0) {
            out += QStringView(t).mid(i);
            break;
        }
        out += QStringView(t).mid(i, abre - i);
        const qsizetype fecha = t.indexOf(QLatin1Char('>'), abre + 1);
        if (fecha < 0)
            break;
        if (QStringView(t).mid(abre, fecha - abre + 1).compare(escpos::kEscritaMenor, Qt::CaseInsensitive) == 0)
            out += QLatin1Char('<');  // a "<" of the text itself
        i = fecha + 1;
    }
    return out;
}

}  // namespace qvx
