/*
 * Puts the printer and place names in quotes and lays them out under a centred heading in the
 * title band of an A4 document.
 */
#include "shell/configuracao/relatorio_teste_impressao.h"

#include "platform/report/report_fonts.h"
#include "platform/report/text_element.h"

namespace qvx::configuracao {

namespace {

// Quotes inside the name are doubled: D'Avila becomes 'D''Avila'. The replacement works on a copy,
// so the caller's text stays as it was.
QString entreAspas(const QString& texto) { return QLatin1Char('\'') + QString(texto).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }

}  // namespace

VariaveisTesteImpressao VariaveisDoTeste(const QString& impressora, const QString& local)
{
    return {entreAspas(impressora), entreAspas(local)};
}

report::Document repTesteImpressao(const VariaveisTesteImpressao& v)
{
    report::Document documento(report::PageFormat::a4());
    // The last line ends at 32 (25 + 7), inside the band's height of 40.
    report::Band& titulo = documento.addTitle(40);
    titulo.text(QRectF(0, 0, 180, 10), QStringLiteral("TESTE DE IMPRESSÃO"))
        .font(report::font(16, true))
        .align(Qt::AlignHCenter | Qt::AlignVCenter);
    titulo.text(QRectF(0, 16, 180, 7), QStringLiteral("Impressora: ") + v.sImpressora).font(report::font(11));
    titulo.text(QRectF(0, 25, 180, 7), QStringLiteral("Local: ") + v.sImpressoraLocal).font(report::font(11));
    return documento;
}

}  // namespace qvx::configuracao
