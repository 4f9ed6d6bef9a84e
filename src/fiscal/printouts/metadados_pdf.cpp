/*
 * Builds the title number and the keyword line of a PDF from the NF-e, using the same formatted
 * number in both.
 */
#include "fiscal/printouts/metadados_pdf.h"

#include "platform/brformat.h"
#include "platform/text/number_mask.h"

namespace qvx {

QString NumeroNotaTitulo(const TNFe& ANFe)
{
    // The zeros of the mask pad the number and '.' takes the place of its commas, so 1234567
    // becomes 001.234.567.
    return QString::fromStdString(text::formatNumberMask("000,000,000", ANFe.Ide.nNF, ',', '.'));
}

QString PalavrasChaveNota(const TNFe& ANFe, bool AComValorTotal)
{
    QString texto = QStringLiteral("Número:") + NumeroNotaTitulo(ANFe) + QStringLiteral("; Data de emissão: ") +
                    QString::fromStdString(FormatarDataHora(ANFe.Ide.dEmi, "dd/mm/yyyy")) +
                    QStringLiteral("; Destinatário: ") + QString::fromStdString(ANFe.Dest.xNome) +
                    QStringLiteral("; CNPJ: ") + QString::fromStdString(ANFe.Dest.CNPJCPF);
    if (AComValorTotal)
        texto += QStringLiteral("; Valor total: ") + br::money(ANFe.Total.ICMSTot.vNF.toDouble());
    return texto;
}

}  // namespace qvx
