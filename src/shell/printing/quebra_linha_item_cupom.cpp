/*
 * Wraps an item's description into slices of whole words, then lays them out as receipt lines with
 * the fixed texts beside the first.
 */
#include "shell/printing/quebra_linha_item_cupom.h"

#include "shell/ufuncoes.h"

#include <QStringList>

namespace qvx {
namespace {

// The slices laid out: the first after `texto_anterior` and before `texto_posterior`, the
// others indented under it.
QString dispoeFatias(const QStringList& fatias, int largura, const QString& texto_anterior,
                     const QString& texto_posterior)
{
    const QString E = QStringLiteral("E");
    QString out = texto_anterior + AcertaTexto(fatias.value(0), E, largura) + texto_posterior;
    // Blanks in place of both fixed texts keep the continuation lines as wide as the first.
    const QString recuo(texto_anterior.size(), QLatin1Char(' '));
    const QString sobra(texto_posterior.size(), QLatin1Char(' '));
    for (qsizetype i = 1; i < fatias.size(); ++i)
        out += QStringLiteral("\r\n") + recuo + AcertaTexto(fatias[i], E, largura) + sobra;
    return out;
}

}  // namespace

QString QuebraLinhaItemCupom(const QString& texto_item, int largura_ajuste, const QString& texto_anterior,
                             const QString& texto_posterior)
{
    // Also guards the cutting loop below, which would never shorten a word at width zero.
    if (largura_ajuste <= 0)
        return texto_anterior + texto_posterior;
    QStringList fatias;
    QString atual;
    for (QString palavra : texto_item.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The 1 is the joining blank. With width 10, "PIZZA DE" fits, but adding "MUSSARELA" gives
        // 8 + 1 + 9 = 18, so it starts a new slice.
        if (!atual.isEmpty() && atual.size() + 1 + palavra.size() <= largura_ajuste) {
            atual += QLatin1Char(' ') + palavra;
            continue;
        }
        if (!atual.isEmpty())
            fatias << atual;
        // a word wider than the line is the one thing cut
        while (palavra.size() > largura_ajuste) {
            fatias << palavra.left(largura_ajuste);
            palavra.remove(0, largura_ajuste);
        }
        // What is left of a cut word can still be joined by the next one.
        atual = palavra;
    }
    // A blank description gives one empty slice, so its line prints anyway.
    if (!atual.isEmpty() || fatias.isEmpty())
        fatias << atual;
    return dispoeFatias(fatias, largura_ajuste, texto_anterior, texto_posterior);
}

}  // namespace qvx
