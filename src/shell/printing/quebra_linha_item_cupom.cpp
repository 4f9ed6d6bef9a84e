#include "shell/printing/quebra_linha_item_cupom.h"

#include "shell/ufuncoes.h"

namespace qvx {

QString QuebraLinhaItemCupom(const QString& texto_item, int largura_ajuste, const QString& texto_anterior,
                             const QString& texto_posterior)
{
    const QString E = QStringLiteral("E");
    QString out = texto_anterior + AcertaTexto(texto_item.left(largura_ajuste), E, largura_ajuste) + texto_posterior;
    if (largura_ajuste <= 0)
        return out;
    const QString recuo(texto_anterior.size(), QLatin1Char(' '));
    const QString sobra(texto_posterior.size(), QLatin1Char(' '));
    for (qsizetype i = largura_ajuste; i < texto_item.size(); i += largura_ajuste)
        out += QStringLiteral("\r\n") + recuo + AcertaTexto(texto_item.mid(i, largura_ajuste), E, largura_ajuste) +
               sobra;
    return out;
}

}  // namespace qvx
