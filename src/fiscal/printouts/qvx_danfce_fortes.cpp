/*
 * Prints an NFC-e receipt by sending the public print methods through one routine, Imprimir, with
 * a layout, a summary flag and a PDF flag. That routine picks the document with AtribuirNFe, lays
 * it out with TQvxNFeDANFCeFortesFr and passes the job to EnviarRelatorio or GravarRelatorioPDF.
 * The chosen document stays in FpNFe afterwards as an unowned pointer, so it must outlive later
 * uses of NFe().
 */
#include "fiscal/printouts/qvx_danfce_fortes.h"

#include <filesystem>

#include "fiscal/core/component/qvx_dfe_exception.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/nfe/componente/qvx_nfe.h"
#include "fiscal/printouts/dfe_report_fortes.h"
#include "fiscal/printouts/qvx_danfce_fortes_fr.h"
#include "platform/report/report_error.h"
#include "platform/report/report_fonts.h"

namespace qvx {

TQvxNFeDANFCeFortes::TQvxNFeDANFCeFortes(TQvxComponent* AOwner)
    : TQvxNFeDANFCEClass(AOwner), FonteLinhaItem(report::font(QStringLiteral("Lucida Console"), 7))
{
}

void TQvxNFeDANFCeFortes::AtribuirNFe(TNFe* NFe)
{
    if (NFe) {
        FpNFe = NFe;
        return;
    }
    if (!QvxNFe())
        throw EQvxDFeException("Componente QvxNFe não atribuído");
    FpNFe = &QvxNFe()->NotasFiscais().Items(0).NFe();
}

void TQvxNFeDANFCeFortes::ImprimirDANFE(TNFe* NFe) { Imprimir(NFe, Layout::Venda, false, false); }
void TQvxNFeDANFCeFortes::ImprimirDANFEResumido(TNFe* NFe) { Imprimir(NFe, Layout::Venda, true, false); }
void TQvxNFeDANFCeFortes::ImprimirDANFEPDF(TNFe* NFe) { Imprimir(NFe, Layout::Venda, false, true); }
void TQvxNFeDANFCeFortes::ImprimirDANFEResumidoPDF(TNFe* NFe) { Imprimir(NFe, Layout::Venda, true, true); }
void TQvxNFeDANFCeFortes::ImprimirDANFECancelado(TNFe* NFe) { Imprimir(NFe, Layout::Cancelado, true, false); }
void TQvxNFeDANFCeFortes::ImprimirEVENTO(TNFe* NFe) { ImprimirDANFECancelado(NFe); }
void TQvxNFeDANFCeFortes::ImprimirEVENTOPDF(TNFe* NFe) { Imprimir(NFe, Layout::Cancelado, true, true); }

void TQvxNFeDANFCeFortes::Imprimir(TNFe* NFe, Layout layout, bool resumido, bool pdf)
{
    AtribuirNFe(NFe);
    // Turning ImprimeItens off has the same effect as asking for the summary.
    const TQvxNFeDANFCeFortesFr form(*this, *FpNFe, resumido || !ImprimeItens);

    TAjusteRelatorio ajuste;
    if (NumCopias() > 0)
        ajuste.Impressora.copies = NumCopias();
    ajuste.Impressora.printerName = QString::fromStdString(Impressora);
    ajuste.MostrarProgresso = MostraStatus;
    // A configured printer name is enough to skip the dialog; MostraSetup is not consulted here.
    ajuste.MostrarDialogoImpressao = !MostraPreview && Impressora.empty();

    std::string titulo = NomeDocumento();
    if (titulo.empty())
        titulo = OnlyNumber(FpNFe->infNFe.ID) + (layout == Layout::Cancelado ? "-cancelado" : "") + "-nfe.xml";

    // Laid out before anything is written: a layout that fails leaves ArquivoPDF as it was.
    report::ReportJob job(QString::fromStdString(titulo));
    job.add(layout == Layout::Venda ? form.LayoutVenda() : form.LayoutCancelado());

    if (!pdf) {
        EnviarRelatorio(job, ajuste, MostraPreview);
        return;
    }
    // The folder is joined as plain text, so PathPDF() has to end in a separator.
    // replace_extension swaps what follows the last dot: 123-nfe.xml becomes 123-nfe.pdf, and a
    // NomeDocumento of lote.1 becomes lote.pdf.
    const std::string arquivo = PathPDF() + std::filesystem::path(titulo).replace_extension(".pdf").string();
    SetArquivoPDF(GravarRelatorioPDF(job, *this, arquivo));
}

}  // namespace qvx
