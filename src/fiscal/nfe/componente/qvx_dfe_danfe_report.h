#pragma once
// The printout component of NF-e and NFC-e documents as the NF-e component sees it: the
// mutual link between the two, the printing form new documents take, the PDF folder, and
// the nine printing operations. The concrete printouts override the operations; this base
// only refuses them.
//
// The link holds plain pointers on both sides; each side clears the other's when it goes.

#include <string>

#include "fiscal/core/component/qvx_component.h"
#include "fiscal/core/pcn_conversao.h"
#include "fiscal/nfe/model/nfe.h"

namespace qvx {

class TQvxNFe;

class TQvxDFeDANFeReport : public TQvxComponent {
public:
    using TQvxComponent::TQvxComponent;

    TQvxNFe* QvxNFe() const { return FQvxNFe; }
    // Links the NF-e component (anything else: "QvxDANFE.NFE deve ser do tipo TQvxNFe"),
    // unlinking the previous one, and makes the link mutual.
    void SetQvxNFE(TQvxComponent* AValue);

    // Copied into ide.tpImp of the documents the linked component creates.
    TpcnTipoImpressao TipoDANFE = tiRetrato;

    // Trimmed, with a trailing "/"; "pdf" beside the program when empty. With
    // UsaSeparadorPathPDF, the folders of the first loaded document are added as they are
    // for its XML file.
    std::string PathPDF() const;
    void SetPathPDF(const std::string& AValue) { FPathPDF = AValue; }
    bool UsaSeparadorPathPDF = false;

    // Each prints (or writes as PDF) the document given, or every document, the event batch
    // or the voiding of the linked component when none is given.
    virtual void ImprimirDANFE(TNFe* NFe = nullptr);
    virtual void ImprimirDANFECancelado(TNFe* NFe = nullptr);
    virtual void ImprimirDANFEResumido(TNFe* NFe = nullptr);
    virtual void ImprimirDANFEPDF(TNFe* NFe = nullptr);
    virtual void ImprimirDANFEResumidoPDF(TNFe* NFe = nullptr);
    virtual void ImprimirEVENTO(TNFe* NFe = nullptr);
    virtual void ImprimirEVENTOPDF(TNFe* NFe = nullptr);
    virtual void ImprimirINUTILIZACAO(TNFe* NFe = nullptr);
    virtual void ImprimirINUTILIZACAOPDF(TNFe* NFe = nullptr);

    // The name the refusals give.
    virtual std::string ClassName() const { return "TQvxDFeDANFeReport"; }

protected:
    void Notification(TQvxComponent* AComponent, TOperation Operation) override;
    // "<operacao> não implementado em: <ClassName>".
    [[noreturn]] void NaoImplementado(const std::string& operacao) const;

private:
    TQvxNFe* FQvxNFe = nullptr;
    std::string FPathPDF;
};

}  // namespace qvx
