/*
 * Turns the pages a descendant lays out into a report job and hands it on for preview, printer or
 * PDF. The constructor keeps references and a raw pointer, so the caller's objects must outlive
 * this one.
 */
#include "fiscal/printouts/qvx_nfe_da_inut_rl.h"

#include "fiscal/printouts/dfe_report_fortes.h"
#include "fiscal/printouts/metadados_pdf.h"

namespace qvx {

TfrmNFeDAInutRL::TfrmNFeDAInutRL(TQvxDFeDANFeReport& aDANFe, const TFonte& AFonte, const TinutNFe& AInutNFe,
                                 const TNFe* ANFe)
    : fpDANFe(aDANFe), fpFonte(AFonte), fpInutNFe(AInutNFe), fpNFe(ANFe)
{
}

void TfrmNFeDAInutRL::Exibir() const
{
    report::ReportJob job(QStringLiteral("Inutilização"));
    job.add(RLNFeInut());
    ImprimirRelatorio(job, fpDANFe);
}

void TfrmNFeDAInutRL::Gravar(const std::string& AFile) const
{
    report::ReportJob job(QStringLiteral("Inutilização"));
    // fpNFe may be null: the PDF then keeps the plain title and gets no keywords.
    if (fpNFe) {
        job.setTitle(QStringLiteral("Inutilização - Nota fiscal nº ") + NumeroNotaTitulo(*fpNFe));
        job.setKeywords({PalavrasChaveNota(*fpNFe, false)});
    }
    job.add(RLNFeInut());
    GravarRelatorioPDF(job, fpDANFe, AFile);
}

}  // namespace qvx
