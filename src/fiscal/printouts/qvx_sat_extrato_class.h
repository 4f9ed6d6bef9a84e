#pragma once
// The base of every CF-e extract printer: the extract's options, the link to the SAT
// component, the documents being printed and the QR code's text. The printing operations
// here only take the documents and the layout; the printers call them first.

#include <QImage>
#include <string>

#include "fiscal/core/amount.h"
#include "fiscal/core/data_hora.h"
#include "fiscal/sat/cfe.h"
#include "fiscal/sat/qvx_sat_extrato.h"

namespace qvx {

enum TQvxSATExtratoFiltro : int { fiNenhum, fiPDF, fiHTML };
enum TQvxSATExtratoLayOut : int { lCompleto, lResumido, lCancelamento };

class TQvxSATExtratoClass : public TQvxSATExtrato {
public:
    explicit TQvxSATExtratoClass(TQvxComponent* AOwner = nullptr);

    TQvxSAT* QvxSAT() const { return SAT(); }
    // A component that is not a TQvxSAT is refused ("QvxSATExtrato.SAT deve ser do tipo
    // TQvxSAT"); otherwise the link is made on both sides.
    void SetQvxSAT(TQvxComponent* AValue);

    bool ImprimeQRCode = true;
    bool ImprimeMsgOlhoNoImposto = true;
    bool ImprimeCPFNaoInformado = true;
    QImage PictureLogo;  // logo of the page layouts
    TQvxSATExtratoFiltro Filtro = fiNenhum;
    std::string MsgAppQRCode =
        "Consulte o QR Code pelo aplicativo  \"De olho na nota\", disponível na AppStore (Apple) e PlayStore (Android)";
    bool ImprimeEmUmaLinha = true;
    bool ImprimeDescAcrescItem = true;
    bool ImprimeCodigoEan = false;
    bool ImprimeQRCodeLateral = true;
    bool ImprimeLogoLateral = true;

    TQvxSATExtratoLayOut LayOut = lCompleto;
    // References to the documents being printed, not owned.
    cfe::TCFe* CFe() const { return FCFe; }
    cfecanc::TCFeCanc* CFeCanc() const { return FCFeCanc; }

    // The document given, else the SAT component's ("Componente QvxSAT não atribuído"
    // without one); they print nothing here.
    void ImprimirExtrato(cfe::TCFe* ACFe = nullptr) override;
    void ImprimirExtratoResumido(cfe::TCFe* ACFe = nullptr) override;
    void ImprimirExtratoCancelamento(cfe::TCFe* ACFe = nullptr, cfecanc::TCFeCanc* ACFeCanc = nullptr) override;

    // ID|yyyymmddhhmmss|value with two decimals and "."|CNPJ or CPF|signature.
    static std::string CalcularConteudoQRCode(const std::string& ID, TDateTime dEmi_hEmi, Amount Valor,
                                              const std::string& CNPJCPF, const std::string& assinaturaQRCODE);

    // The SAT's serial number in three groups ("900.004.019") and an issue date and time
    // ("15/01/2024 - 14:30:15"), as every extract prints them.
    static std::string FormatarSerieSAT(int ASerie);
    static std::string FormatarDataHoraExtrato(TDateTime ADataHora);

    // The tax observations the document carries: in infAdic up to layout 0.07, beside it
    // from 0.08, as the CF-e's XML holds them.
    static const cfe::TobsFiscoCollection& ObservacoesFisco(const cfe::TCFe& ACFe);

    // The folder with "SAT" after it.
    std::string GetSeparadorPathPDF(const std::string& aInitialPath) override;

private:
    TQvxSAT& ExigirSAT() const;

    cfe::TCFe* FCFe = nullptr;
    cfecanc::TCFeCanc* FCFeCanc = nullptr;
};

// A value by the mask, "," for decimals and "." for thousands, as the extracts print it.
std::string ValorExtrato(Amount valor, const char* mascara = ",0.00");

}  // namespace qvx
