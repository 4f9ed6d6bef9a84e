/*
 * Turns a stored index into a printer model and lists the tags a model cannot print. The list of
 * names doubles as the range check for the index.
 */
#include "platform/escpos/pos_modelo.h"

#include "platform/escpos/pos_erro.h"
#include "platform/escpos/pos_tags.h"

namespace qvx::escpos {

QStringList nomesModelos()
{
    // Each name's position is its model's number, and the list's size bounds the cast in
    // modeloDoIndice: with 11 names, 0 to 10 pass while -1 and 11 throw.
    return {QStringLiteral("ppTexto"),      QStringLiteral("ppEscPosEpson"), QStringLiteral("ppEscBematech"),
            QStringLiteral("ppEscDaruma"),  QStringLiteral("ppEscVox"),      QStringLiteral("ppEscDiebold"),
            QStringLiteral("ppEscEpsonP2"), QStringLiteral("ppCustomPos"),   QStringLiteral("ppEscPosStar"),
            QStringLiteral("ppEscZJiang"),  QStringLiteral("ppEscGPrinter")};
}

PosModelo modeloDoIndice(int indice)
{
    if (indice < 0 || indice >= nomesModelos().size())
        throw EPosPrinterErro(QStringLiteral("Modelo de impressora inválido: %1").arg(indice));
    return PosModelo(indice);
}

QStringList tagsNaoSuportadas(PosModelo modelo)
{
    if (modelo == PosModelo::ppTexto) {
        // Plain text knows rules, line feeds and the codes as text, nothing else.
        QStringList todas;
        // Walks the numeric order of PosTag, so a tag numbered outside Zera to QRCodeErro would
        // not be listed.
        for (int t = int(PosTag::Zera); t <= int(PosTag::QRCodeErro); ++t) {
            const auto tag = PosTag(t);
            if (tag != PosTag::LinhaSimples && tag != PosTag::LinhaDupla && tag != PosTag::PularLinhas)
                todas << textoDaTag(tag);
        }
        return todas;
    }
    // Italic and these three symbologies have no command in the standard set.
    return {textoDaTag(PosTag::ItalicoLiga), textoDaTag(PosTag::ItalicoDesliga), textoDaTag(PosTag::BarrasStd25),
            textoDaTag(PosTag::BarrasCode11), textoDaTag(PosTag::BarrasMsi)};
}

}  // namespace qvx::escpos
