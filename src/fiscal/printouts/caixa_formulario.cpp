/*
 * Draws a form box on a band as a frame, a caption and a value, and returns the value's element so
 * the caller can style it further. With cresce the frame stretches with the band and the value
 * grows.
 */
#include "fiscal/printouts/caixa_formulario.h"

#include "platform/report/text_metrics.h"

namespace qvx {

report::TextElement& Caixa(report::Band& faixa, const QRectF& retangulo, const QString& rotulo, const QString& valor,
                           const TEstiloCaixa& estilo, bool cresce)
{
    faixa.frame(retangulo)
        .border(estilo.pena)
        .anchor(cresce ? report::Anchor::Stretch : report::Anchor::Top)
        .anchor(estilo.acompanha);
    const double alturaRotulo = report::lineHeight(estilo.rotulo);
    faixa.text(QRectF(retangulo.x() + 0.8, retangulo.y() + 0.3, retangulo.width() - 1.6, alturaRotulo), rotulo)
        .font(estilo.rotulo)
        .align(Qt::AlignLeft | Qt::AlignTop)
        .shrinkToFit(3)
        .anchor(estilo.acompanha);
    // An 8 mm box with a 2.5 mm caption line leaves 8 - 2.5 - 0.6 = 4.9 mm; a lower box still gets
    // one full value line.
    const QRectF areaValor(retangulo.x() + 0.8, retangulo.y() + 0.3 + alturaRotulo, retangulo.width() - 1.6,
                           std::max(report::lineHeight(estilo.valor), retangulo.height() - alturaRotulo - 0.6));
    report::TextElement& texto =
        faixa.text(areaValor, valor).font(estilo.valor).align(Qt::AlignLeft | Qt::AlignTop).anchor(estilo.acompanha);
    if (cresce)
        texto.grow();
    return texto;
}

}  // namespace qvx
