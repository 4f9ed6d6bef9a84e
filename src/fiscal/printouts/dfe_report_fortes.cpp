/*
 * Carries a printout component's settings to the report engine and sends the finished job to a
 * preview, a printer or a PDF. ImprimirRelatorio turns the settings into a TAjusteRelatorio and
 * hands it to EnviarRelatorio, while GravarRelatorioPDF has AjustarFiltroPDF check the path before
 * the job is written. The logo, font and spacing helpers stand apart from that path and serve the
 * layouts while they are being built. Nothing is kept between calls.
 */
#include "fiscal/printouts/dfe_report_fortes.h"

#include <QPrintDialog>
#include <QPrinter>
#include <filesystem>
#include <system_error>

#include "fiscal/core/component/qvx_dfe_exception.h"
#include "fiscal/core/texto_util.h"
#include "platform/report/qr_code.h"
#include "platform/report/report_preview.h"
#include "platform/report/text_metrics.h"
#include "platform/text/win1252.h"
#include "shell/modal_dialog.h"

namespace qvx {
namespace {

// The fields with `brancos` blanks shared among the gaps between them, the first gaps
// taking one more while the blanks do not divide evenly; one field is padded on its right.
QString espalhar(const QStringList& campos, int brancos)
{
    const int lacunas = int(campos.size()) - 1;
    if (lacunas <= 0)
        return campos.value(0) + QString(std::max(0, brancos), QLatin1Char(' '));
    QString out = campos[0];
    for (int i = 1; i <= lacunas; ++i) {
        // Five blanks over three gaps give 5 / 3 = 1 each and a remainder of 2, so the gaps become
        // 2, 2 and 1.
        const int aqui = brancos / lacunas + (i <= brancos % lacunas ? 1 : 0);
        out += QString(aqui, QLatin1Char(' ')) + campos[i];
    }
    return out;
}

}  // namespace

void TDFeReportFortes::AjustarReport(TAjusteRelatorio& FReport, const TQvxDFeReport& AConfig)
{
    FReport.MostrarProgresso = AConfig.MostraStatus;
    FReport.MostrarDialogoImpressao = AConfig.MostraSetup && !AConfig.MostraPreview;
    const QString impressora = QString::fromStdString(AConfig.Impressora);
    if (FReport.Impressora.printerName != impressora)
        FReport.Impressora.printerName = impressora;
    // A count of zero leaves the copies already in FReport untouched.
    if (AConfig.NumCopias() > 0 && FReport.Impressora.copies != AConfig.NumCopias())
        FReport.Impressora.copies = AConfig.NumCopias();
}

void TDFeReportFortes::AjustarMargem(report::Document& FReport, const TQvxDFeReport& AConfig)
{
    FReport.setMargins(report::Margins{AConfig.MargemEsquerda, AConfig.MargemSuperior, AConfig.MargemDireita,
                                       AConfig.MargemInferior});
}

void TDFeReportFortes::AjustarFiltroPDF(TFiltroPDF& PDFFilter, const TQvxDFeReport& AConfig, const std::string& AFile)
{
    std::filesystem::path arquivo(Trim(AFile));
    if (arquivo.empty())
        throw EQvxDFeException("Erro ao gerar PDF. Arquivo não informado");
    // A relative name that has a folder, such as pdf/nota.pdf, is left alone and so follows the
    // working directory.
    if (!arquivo.has_parent_path())
        arquivo = std::filesystem::path(ApplicationPath()) / arquivo;
    const std::filesystem::path pasta = arquivo.parent_path();
    std::error_code erro;
    std::filesystem::create_directories(pasta, erro);
    // create_directories also returns false for a folder that already exists, so success is judged
    // by the error code and the folder itself.
    if (erro || !std::filesystem::is_directory(pasta))
        throw EQvxDFeException("Erro ao gerar PDF. Diretório: " + pasta.string() + " não pode ser criado");
    PDFFilter.MostrarProgresso = AConfig.MostraStatus;
    PDFFilter.Arquivo = QString::fromStdString(arquivo.string());
}

bool TDFeReportFortes::CarregarLogo(QImage& ALogoImage, const std::string& ALogo)
{
    ALogoImage = QImage();
    const std::string logo = Trim(ALogo);
    if (logo.empty())
        return false;
    std::error_code erro;
    // The error_code form answers false instead of throwing when picture bytes make no usable
    // path. The trimmed text serves as the path, but the data is read from ALogo untouched, since
    // trimming could cut bytes off a picture.
    if (std::filesystem::is_regular_file(logo, erro))
        ALogoImage.load(QString::fromStdString(logo));
    else
        ALogoImage.loadFromData(QByteArray::fromStdString(ALogo));
    return !ALogoImage.isNull();
}

QFont TDFeReportFortes::DiminuirFonteSeNecessario(const QString& ATexto, QFont AFonte, double ALargura,
                                                  int TamanhoMinimo)
{
    const QString linhaUnica = QString(ATexto).replace(QLatin1String("\r\n"), QLatin1String(" ")).replace('\n', ' ');
    const double minimo = std::max(1, TamanhoMinimo);
    // With 7.5 points and a minimum of 5 the sizes tried are 7.5, 6.5, 5.5 and 5, and 5 is
    // returned even if the text is still too wide. A font sized in pixels reports -1 points and
    // comes back unchanged.
    while (AFonte.pointSizeF() > minimo && report::textWidth(linhaUnica, AFonte) > ALargura)
        AFonte.setPointSizeF(std::max(minimo, AFonte.pointSizeF() - 1));
    return AFonte;
}

QString TDFeReportFortes::EspacejarTextoGrafico(const QString& AText, double AWidth, const QFont& AFonte)
{
    const QStringList campos = AText.split(QLatin1Char('|'));
    // The starting text has one blank per gap and is returned even when it already exceeds AWidth,
    // so the fields do not run together.
    int brancos = int(campos.size()) - 1;
    QString resultado = espalhar(campos, brancos);
    // Bounded: a width no text reaches would otherwise never stop the padding.
    for (int i = 0; i < 2000; ++i) {
        const QString maior = espalhar(campos, brancos + 1);
        if (report::textWidth(maior, AFonte) >= AWidth)
            break;
        resultado = maior;
        ++brancos;
    }
    return resultado;
}

void EnviarRelatorio(const report::ReportJob& AJob, const TAjusteRelatorio& AAjuste, bool AMostraPreview)
{
    if (AMostraPreview) {
        const auto previa = AJob.createPreview(nullptr, AAjuste.Impressora);
        executarModal(*previa);
        return;
    }
    if (!AAjuste.MostrarDialogoImpressao) {
        AJob.print(AAjuste.Impressora);
        return;
    }
    // The printer is filled in before the dialog opens so that the dialog starts from the
    // configured name and copies; if the user cancels, nothing prints and no error is raised.
    QPrinter impressora(QPrinter::HighResolution);
    if (!AAjuste.Impressora.printerName.isEmpty())
        impressora.setPrinterName(AAjuste.Impressora.printerName);
    impressora.setCopyCount(AAjuste.Impressora.copies);
    impressora.setDocName(AJob.title());
    QPrintDialog dialogo(&impressora);
    if (executarModal(dialogo) == QDialog::Accepted)
        AJob.printTo(impressora);
}

void ImprimirRelatorio(const report::ReportJob& AJob, const TQvxDFeReport& AConfig)
{
    TAjusteRelatorio ajuste;
    TDFeReportFortes::AjustarReport(ajuste, AConfig);
    EnviarRelatorio(AJob, ajuste, AConfig.MostraPreview);
}

std::string GravarRelatorioPDF(const report::ReportJob& AJob, const TQvxDFeReport& AConfig, const std::string& AFile)
{
    TFiltroPDF filtro;
    TDFeReportFortes::AjustarFiltroPDF(filtro, AConfig, AFile);
    AJob.writePdf(filtro.Arquivo);
    return filtro.Arquivo.toStdString();
}

void PintarQRCode(const std::string& QRCodeData, QImage& APict, TCodificacaoQRCode AEncoding)
{
    std::string bytes;
    switch (AEncoding) {
    case TCodificacaoQRCode::UTF8SemBOM: bytes = QRCodeData; break;
    // The three BOM bytes go in front of the text, so they become part of the QR content.
    case TCodificacaoQRCode::UTF8ComBOM: bytes = "\xEF\xBB\xBF" + QRCodeData; break;
    case TCodificacaoQRCode::Windows1252: bytes = win1252::fromUtf8(QRCodeData); break;
    }
    APict = report::qrImage(QByteArray::fromStdString(bytes), report::QrLevel::Medium, 1);
}

}  // namespace qvx
