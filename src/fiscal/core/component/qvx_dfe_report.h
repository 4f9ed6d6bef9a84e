#pragma once
// The base of every printout of a fiscal document (DANFE, DANFCe, CF-e extract, event and
// voiding printouts): where and under which name a PDF goes, printer, copies, preview and
// dialogs, margins, the footer's credit and contact texts, the logo, and the decimals of
// quantities and unit prices. Plain data and rules; the page layouts that read them live
// with the printouts.

#include <string>

#include "fiscal/core/component/qvx_component.h"
#include "fiscal/core/pcn_conversao.h"

namespace qvx {

// Decimals of quantities and unit prices: built from the digit counts, or the masks as given.
class TCasasDecimais : public TQvxComponent {
public:
    explicit TCasasDecimais(TQvxComponent* AOwner = nullptr);

    TDetFormato Formato = tdetInteger;
    int qCom() const { return FqCom; }
    // Clamped to 0..4.
    void SetqCom(int AValue);
    int vUnCom() const { return FvUnCom; }
    // Clamped to 0..10.
    void SetvUnCom(int AValue);
    std::string MaskqCom = ",0.00";
    std::string MaskvUnCom = ",0.00";

private:
    int FqCom = 2;
    int FvUnCom = 2;
};

class TQvxDFeReport : public TQvxComponent {
public:
    explicit TQvxDFeReport(TQvxComponent* AOwner = nullptr);

    std::string Impressora;

    const std::string& NomeDocumento() const { return FNomeDocumento; }
    // Trimmed; a folder part goes to PathPDF, and a name without extension gets ".pdf".
    void SetNomeDocumento(const std::string& AValue);

    int NumCopias() const { return FNumCopias; }
    // Negative values are ignored.
    void SetNumCopias(int AValue);

    bool MostraPreview = true;
    bool MostraSetup = false;
    bool MostraStatus = true;

    // The folder: as set, or the program's folder + "pdf/" when empty; with
    // UsaSeparadorPathPDF, extended by GetSeparadorPathPDF. Always with a trailing "/".
    std::string PathPDF();
    // Trimmed; a name with an extension keeps only its folder here and gives its file name
    // to NomeDocumento.
    void SetPathPDF(const std::string& AValue);
    bool UsaSeparadorPathPDF = false;

    // The file(s) the last PDF operation wrote, several joined by CR LF.
    const std::string& ArquivoPDF() const { return FArquivoPDF; }

    std::string Logo;  // a file name, or the picture's data itself
    std::string Sistema;
    std::string Usuario;
    std::string Fax;
    std::string Site;
    std::string Email;
    double MargemInferior = 8;
    double MargemSuperior = 8;
    double MargemEsquerda = 6;
    double MargemDireita = 5.1;
    bool ExpandeLogoMarca = false;

    TCasasDecimais& CasasDecimais() { return FCasasDecimais; }
    const TCasasDecimais& CasasDecimais() const { return FCasasDecimais; }

    // The folder unchanged; printouts add the document's sub-folders.
    virtual std::string GetSeparadorPathPDF(const std::string& aInitialPath);
    // A whole value without forced decimals in plain digits ("3"); else by the quantity mask,
    // "," before the decimals and "." between thousands ("1.234,50").
    virtual std::string FormatarQuantidade(double dValor, bool dForcarDecimais = true);
    virtual std::string FormatarValorUnitario(double dValor);

    // Every occurrence of ABloco wrapped in ATag and its closing tag ("<n>" ... "</n>").
    static std::string AplicarAtributoTexto(const std::string& ATexto, const std::string& ABloco,
                                            const std::string& ATag);

protected:
    void SetArquivoPDF(const std::string& AValue) { FArquivoPDF = AValue; }

private:
    std::string FNomeDocumento;
    int FNumCopias = 1;
    std::string FPathPDF;
    std::string FArquivoPDF;
    TCasasDecimais FCasasDecimais;
};

}  // namespace qvx
