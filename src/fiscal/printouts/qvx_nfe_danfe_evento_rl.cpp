/*
 * Builds a report job from the pages the descendant's RLEvento returns and sends it to the preview
 * or printer, or to a PDF file.
 */
#include "fiscal/printouts/qvx_nfe_danfe_evento_rl.h"

#include "fiscal/printouts/dfe_report_fortes.h"
#include "fiscal/printouts/metadados_pdf.h"

namespace qvx {

// Only the watermark's file name is copied; the component, font, event and document must outlive
// this object.
TfrlDANFeEventoRL::TfrlDANFeEventoRL(TQvxDFeDANFeReport& ADANFe, const TFonte& AFonte, const std::string& AMarcaDagua,
                                     const TInfEventoCollectionItem& AEventoNFe, const TNFe* ANFe)
    : fpDANFe(ADANFe), fpFonte(AFonte), fpMarcaDagua(AMarcaDagua), fpEventoNFe(AEventoNFe), fpNFe(ANFe)
{
}

void TfrlDANFeEventoRL::Exibir() const
{
    report::ReportJob job;
    job.add(RLEvento());
    ImprimirRelatorio(job, fpDANFe);
}

void TfrlDANFeEventoRL::Gravar(const std::string& AFile) const
{
    report::ReportJob job;
    if (fpNFe) {
        job.setTitle(QStringLiteral("Evento - Nota fiscal nº ") + NumeroNotaTitulo(*fpNFe));
        job.setKeywords({PalavrasChaveNota(*fpNFe, true)});
    }
    job.add(RLEvento());
    GravarRelatorioPDF(job, fpDANFe, AFile);
}

}  // namespace qvx
