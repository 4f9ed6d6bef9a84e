#pragma once
// The printout of NF-e and NFC-e documents as the NF-e component sees it: the mutual link
// between the two, the printout options, the nine printing operations, and the helpers
// that turn fields of a document into the texts the layouts print. The concrete printouts
// override the operations; this base only refuses them.
//
// The link holds plain pointers on both sides; each side clears the other's when it goes.

#include <string>

#include "fiscal/core/amount.h"
#include "fiscal/core/component/qvx_dfe_report.h"
#include "fiscal/core/pcn_conversao.h"
#include "fiscal/nfe/model/nfe.h"

namespace qvx {

class TQvxNFe;

class TQvxDFeDANFeReport : public TQvxDFeReport {
public:
    using TQvxDFeReport::TQvxDFeReport;

    TQvxNFe* QvxNFe() const { return FQvxNFe; }
    // Links the NF-e component (anything else: "QvxDANFE.NFE deve ser do tipo TQvxNFe",
    // the old link kept), unlinking the previous one, and makes the link mutual.
    void SetQvxNFE(TQvxComponent* AValue);

    // Copied into ide.tpImp of the documents the linked component creates.
    TpcnTipoImpressao TipoDANFE() const { return FTipoDANFE; }
    virtual void SetTipoDANFE(TpcnTipoImpressao AValue);
    bool QuebraLinhaEmDetalhamentos = true;
    bool ImprimeTotalLiquido = true;
    TpcnTributos ImprimeTributos = trbNormal;
    bool ExibeTotalTributosItem = false;
    TinfAdcProd ExibeInforAdicProduto = infDescricao;
    bool ImprimeCodigoEan = false;
    bool ImprimeInfContr = true;
    bool ImprimeNomeFantasia = false;

    // Set by the caller before printing.
    std::string Protocolo;  // printed instead of the document's own
    bool Cancelada = false;
    Amount vTribFed;
    Amount vTribEst;
    Amount vTribMun;
    std::string FonteTributos;
    std::string ChaveTributos;

    // Each prints (or writes as PDF) the document given, or every document, the event batch
    // or the voiding of the linked component when none is given.
    virtual void ImprimirDANFE(TNFe* NFe = nullptr);
    // Cancelada on around ImprimirDANFE.
    virtual void ImprimirDANFECancelado(TNFe* NFe = nullptr);
    virtual void ImprimirDANFEResumido(TNFe* NFe = nullptr);
    virtual void ImprimirDANFEPDF(TNFe* NFe = nullptr);
    virtual void ImprimirDANFEResumidoPDF(TNFe* NFe = nullptr);
    virtual void ImprimirEVENTO(TNFe* NFe = nullptr);
    virtual void ImprimirEVENTOPDF(TNFe* NFe = nullptr);
    virtual void ImprimirINUTILIZACAO(TNFe* NFe = nullptr);
    virtual void ImprimirINUTILIZACAOPDF(TNFe* NFe = nullptr);

    // The folders of the first document of the linked component, as its file settings build
    // them for its XML files; the folder unchanged without one.
    std::string GetSeparadorPathPDF(const std::string& aInitialPath) override;

    // ---- texts of the document's fields
    // CR LF, or " - " without QuebraLinhaEmDetalhamentos.
    virtual std::string SeparadorDetalhamentos();
    virtual std::string ManterCodigo(const std::string& scEAN, const std::string& scProd);
    virtual std::string ManterNomeImpresso(const std::string& sXNome, const std::string& sXFant);
    virtual std::string ManterUnidades(const std::string& sUCom, const std::string& sUTrib);
    virtual std::string ManterQuantidades(double dQCom, double dQTrib);
    virtual std::string ManterValoresUnitarios(double dVCom, double dVTrib);
    virtual std::string ManterInfAdFisco(const TNFe& ANFe);
    // " CNPJ: " or " CPF: " and the formatted number; empty for none.
    virtual std::string TrataDocumento(const std::string& sCNPJCPF);
    virtual std::string ManterinfAdProd(const TNFe& ANFe, int inItem);
    virtual std::string ManterInfCompl(const TNFe& ANFe);
    virtual std::string ManterInfContr(const TNFe& ANFe);
    virtual std::string ManterObsFisco(const TNFe& ANFe);
    virtual std::string ManterProcreferenciado(const TNFe& ANFe);
    virtual std::string ManterVprod(double dVProd, double dvDesc);
    virtual std::string ManterCst(TpcnCRT dCRT, TpcnCSOSNIcms dCSOSN, TpcnCSTIcms dCST);
    virtual std::string ManterdvTotTrib(double dvTotTrib);
    std::string ManterXProd(const TNFe& ANFe, int inItem);

    // The name the refusals give.
    virtual std::string ClassName() const { return "TQvxDFeDANFeReport"; }

protected:
    void Notification(TQvxComponent* AComponent, TOperation Operation) override;
    // "<operacao> não implementado em: <ClassName>".
    [[noreturn]] void NaoImplementado(const std::string& operacao) const;

private:
    TQvxNFe* FQvxNFe = nullptr;
    TpcnTipoImpressao FTipoDANFE = tiRetrato;
};

}  // namespace qvx
