#pragma once
// What every page printout of a fiscal document does with the settings of its printout
// component: the job's printer, copies and dialogs, the page margins, the PDF file's checks,
// the logo, and the fitting of texts to a width. No state: class operations only.

#include <QFont>
#include <QImage>
#include <QString>
#include <string>

#include "fiscal/core/component/qvx_dfe_report.h"
#include "platform/report/document.h"
#include "platform/report/report_job.h"

namespace qvx {

// How a printout's job reaches the printer.
struct TAjusteRelatorio {
    report::PrintSettings Impressora;
    bool MostrarProgresso = true;
    bool MostrarDialogoImpressao = false;
};

// Where a printout's PDF goes.
struct TFiltroPDF {
    QString Arquivo;
    bool MostrarProgresso = true;
};

class TDFeReportFortes {
public:
    // The print dialog only with MostraSetup on and MostraPreview off; the printer of
    // Impressora (an empty name: the default one); the copies when NumCopias is above 0.
    static void AjustarReport(TAjusteRelatorio& FReport, const TQvxDFeReport& AConfig);
    static void AjustarMargem(report::Document& FReport, const TQvxDFeReport& AConfig);
    // Refuses an empty name ("Erro ao gerar PDF. Arquivo não informado") and a folder that
    // cannot be created; a bare name goes to the program's folder.
    static void AjustarFiltroPDF(TFiltroPDF& PDFFilter, const TQvxDFeReport& AConfig, const std::string& AFile);
    // A file, else the text itself as the picture's data; false, with the image cleared,
    // when neither loads.
    static bool CarregarLogo(QImage& ALogoImage, const std::string& ALogo);
    // The font one point smaller at a time until the text fits the width (mm) or the size
    // reaches TamanhoMinimo (at least 1).
    static QFont DiminuirFonteSeNecessario(const QString& ATexto, QFont AFonte, double ALargura, int TamanhoMinimo);
    // The "|"-separated fields of AText spread with blanks to the widest text still narrower
    // than AWidth (mm) in the font.
    static QString EspacejarTextoGrafico(const QString& AText, double AWidth, const QFont& AFonte);
};

// Sends a prepared job: a modal preview, else the printer (through its dialog when asked).
void EnviarRelatorio(const report::ReportJob& AJob, const TAjusteRelatorio& AAjuste, bool AMostraPreview);
// The same with the job adjusted by AjustarReport.
void ImprimirRelatorio(const report::ReportJob& AJob, const TQvxDFeReport& AConfig);
// The job as the PDF AFile, checked by AjustarFiltroPDF; the full name written.
std::string GravarRelatorioPDF(const report::ReportJob& AJob, const TQvxDFeReport& AConfig, const std::string& AFile);

enum class TCodificacaoQRCode { UTF8SemBOM, UTF8ComBOM, Windows1252 };

// The QR code of the text as a picture of one pixel per module with a quiet zone of one
// module, dark modules black and light ones white; the layouts scale it.
void PintarQRCode(const std::string& QRCodeData, QImage& APict, TCodificacaoQRCode AEncoding);

}  // namespace qvx
