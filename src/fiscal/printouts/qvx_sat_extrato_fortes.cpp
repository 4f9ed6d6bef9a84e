/*
 * Turns the three print requests of the CF-e extract into one paged job and sends it where Filtro
 * says. Each request runs the base class's version first, because Imprimir takes no arguments and
 * reads the object's state: LayOut chooses the cancellation or the sale layout, and Filtro chooses
 * direct output, a PDF or an HTML page. When a file is written, its path is kept through
 * SetArquivoPDF, for HTML as well as for PDF.
 */
#include "fiscal/printouts/qvx_sat_extrato_fortes.h"

#include <QBuffer>
#include <cctype>
#include <filesystem>

#include "fiscal/core/chave_acesso.h"
#include "fiscal/printouts/dfe_report_fortes.h"
#include "fiscal/printouts/qvx_sat_extrato_fortes_fr.h"
#include "fiscal/sat/cfe.h"
#include "fiscal/sat/cfe_canc.h"
#include "platform/files/whole_file.h"

namespace qvx {
namespace {

// Used on the title to make a default file name: the colon and spaces of "CFe: " plus the key are
// dropped. The cast is needed because isalnum is undefined for negative values, which the bytes of
// accented UTF-8 letters can be.
std::string letrasEDigitos(const std::string& texto)
{
    std::string out;
    for (char c : texto)
        if (std::isalnum(static_cast<unsigned char>(c)))
            out += c;
    return out;
}

// One picture per page, embedded, so that the file stands alone.
std::string paginasEmHtml(const report::ReportJob& job)
{
    std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" +
                       job.title().toHtmlEscaped().toStdString() + "</title></head><body>\n";
    for (int i = 0; i < job.pageCount(); ++i) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        job.renderPage(i, 96).save(&buffer, "PNG");
        html += "<p><img src=\"data:image/png;base64," + png.toBase64().toStdString() + "\"></p>\n";
    }
    return html + "</body></html>\n";
}

}  // namespace

void TQvxSATExtratoFortes::ImprimirExtrato(cfe::TCFe* ACFe)
{
    TQvxSATExtratoReportClass::ImprimirExtrato(ACFe);
    Imprimir();
}

void TQvxSATExtratoFortes::ImprimirExtratoResumido(cfe::TCFe* ACFe)
{
    TQvxSATExtratoReportClass::ImprimirExtratoResumido(ACFe);
    Imprimir();
}

void TQvxSATExtratoFortes::ImprimirExtratoCancelamento(cfe::TCFe* ACFe, cfecanc::TCFeCanc* ACFeCanc)
{
    TQvxSATExtratoReportClass::ImprimirExtratoCancelamento(ACFe, ACFeCanc);
    Imprimir();
}

void TQvxSATExtratoFortes::Imprimir()
{
    TQvxSATExtratoFortesFr form(*this);
    const bool cancelamento = LayOut == lCancelamento;
    const std::string titulo = cancelamento ? "CFeCan: " + FormatarChaveAcesso(CFeCanc()->infCFe.ID)
                                            : "CFe: " + FormatarChaveAcesso(CFe()->infCFe.ID);

    // Laid out before anything is written: a layout that fails writes nothing.
    report::ReportJob job(QString::fromStdString(titulo));
    job.add(cancelamento ? form.LayoutCancelamento() : form.LayoutVenda(LayOut == lResumido));

    if (Filtro == fiNenhum) {
        ImprimirRelatorio(job, *this);
        return;
    }
    // Other filters end here with no file written and the kept path unchanged.
    if (Filtro != fiPDF && Filtro != fiHTML)
        return;
    std::filesystem::path arquivo(NomeDocumento().empty() ? letrasEDigitos(titulo) : NomeDocumento());
    // Only a bare name goes under PathPDF; a NomeDocumento with its own folder is used as given.
    if (!arquivo.has_parent_path())
        arquivo = std::filesystem::path(PathPDF()) / arquivo;
    // The extension follows Filtro: a document named extrato.txt is written as extrato.pdf or
    // extrato.html.
    arquivo.replace_extension(Filtro == fiPDF ? ".pdf" : ".html");
    if (Filtro == fiPDF) {
        SetArquivoPDF(GravarRelatorioPDF(job, *this, arquivo.string()));
        return;
    }
    // The folder is checked and created as for a PDF.
    TFiltroPDF pasta;
    TDFeReportFortes::AjustarFiltroPDF(pasta, *this, arquivo.string());
    files::writeWholeFile(arquivo, paginasEmHtml(job));
    SetArquivoPDF(arquivo.string());
}

}  // namespace qvx
