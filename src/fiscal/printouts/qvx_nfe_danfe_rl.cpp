/*
 * Turns documents into report jobs through a factory that makes the chosen layout's form: for
 * paper the forms are chained into one job, while a PDF holds a single document. Each form lives
 * just long enough to hand its pages from RLNFe to the job.
 */
#include "fiscal/printouts/qvx_nfe_danfe_rl.h"

#include "fiscal/core/texto_util.h"
#include "fiscal/printouts/dfe_report_fortes.h"
#include "fiscal/printouts/metadados_pdf.h"
#include "fiscal/printouts/qvx_nfe_danfe_rl_class.h"

namespace qvx {

QString TfrlDANFeRL::TituloRelatorio() const { return QString::fromStdString(OnlyNumber(fpNFe.infNFe.ID)); }

report::ReportJob TfrlDANFeRL::Encadear(const TFabrica& ALayout, TQvxNFeDANFeRL& ADANFe,
                                        const std::vector<const TNFe*>& ANotas)
{
    report::ReportJob job;
    for (const TNFe* nota : ANotas) {
        const std::unique_ptr<TfrlDANFeRL> form = ALayout(ADANFe, *nota);
        // The first document names the whole job: once its pages are in, pageCount is no longer 0
        // and later documents leave the title alone.
        if (job.pageCount() == 0)
            job.setTitle(form->TituloRelatorio());
        job.add(form->RLNFe());
    }
    return job;
}

void TfrlDANFeRL::Imprimir(const TFabrica& ALayout, TQvxNFeDANFeRL& ADANFe, const std::vector<const TNFe*>& ANotas)
{
    if (!ANotas.empty())
        ImprimirRelatorio(Encadear(ALayout, ADANFe, ANotas), ADANFe);
}

std::string TfrlDANFeRL::SalvarPDF(const TFabrica& ALayout, TQvxNFeDANFeRL& ADANFe, const TNFe& ANFe,
                                   const std::string& AFile)
{
    // The name and folder are checked before anything is laid out.
    TFiltroPDF filtro;
    TDFeReportFortes::AjustarFiltroPDF(filtro, ADANFe, AFile);
    const std::unique_ptr<TfrlDANFeRL> form = ALayout(ADANFe, ANFe);
    // Set after the factory and before RLNFe, so the pages are built with it; in Encadear it stays
    // 0.
    form->fpAuxDiferencaPDF = 10;
    report::ReportJob job(QStringLiteral("DANFE - Nota fiscal nº ") + NumeroNotaTitulo(ANFe));
    job.setKeywords({PalavrasChaveNota(ANFe, true)});
    job.add(form->RLNFe());
    return GravarRelatorioPDF(job, ADANFe, AFile);
}

}  // namespace qvx
