#pragma once
// The DANFE on the page-report engine: the layout options, the font options, and the
// printing operations for DANFE, cancelled DANFE, events and voidings, to the printer (one
// job) or to PDF files (one per document or event) named after the key or the identifier.

#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "fiscal/nfe/eventos/env_evento_nfe.h"
#include "fiscal/nfe/inutilizacao/inut_nfe.h"
#include "fiscal/printouts/fonte_danfe.h"
#include "fiscal/printouts/qvx_nfe_danfe_class.h"
#include "fiscal/printouts/qvx_nfe_danfe_rl.h"

namespace qvx {

class TQvxNFeDANFeRL : public TQvxNFeDANFEClass {
public:
    explicit TQvxNFeDANFeRL(TQvxComponent* AOwner = nullptr);

    std::string MarcadAgua;  // the watermark picture's file
    int LarguraCodProd = 54;  // layout pixels
    TFonte& Fonte() { return *FFonte; }
    const TFonte& Fonte() const { return *FFonte; }
    bool ExibeEAN() const { return FExibeEAN; }
    // Stays off in portrait: only the landscape layout has the column.
    virtual void SetExibeEAN(bool AValue);
    int AltLinhaComun = 30;  // layout pixels
    bool AlternaCoresProdutos = false;
    bool LogoemCima = false;
    bool ImprimeContinuacaoDadosAdicionaisPrimeiraPagina = false;

    void SetTipoDANFE(TpcnTipoImpressao AValue) override;

    // Without a document, every document of the linked NF-e component ("Componente QvxNFe
    // não atribuído" without one).
    void ImprimirDANFE(TNFe* ANFe = nullptr) override;
    void ImprimirDANFEPDF(TNFe* ANFe = nullptr) override;
    // The events of the linked component, each with the given document or, without one,
    // with the loaded document of its key.
    void ImprimirEVENTO(TNFe* ANFe = nullptr) override;
    void ImprimirEVENTOPDF(TNFe* ANFe = nullptr) override;
    void ImprimirINUTILIZACAO(TNFe* ANFe = nullptr) override;
    void ImprimirINUTILIZACAOPDF(TNFe* ANFe = nullptr) override;

    // PathPDF + the key's digits + "-nfe.pdf".
    std::string ImprimirDANFEPDFTipo(const TNFe& ANFe);
    // PathPDF + the event identifier's digits + "-procEventoNFe.pdf".
    std::string ImprimirEVENTOPDFTipo(const std::string& AIdEvento);

    std::string ClassName() const override { return "TQvxNFeDANFeRL"; }

private:
    // The layout TipoDANFE asks for: landscape, simplified, or portrait for any other type.
    TfrlDANFeRL::TFabrica LayoutDoTipo() const;
    TQvxNFe& NFeLigado() const;
    std::vector<const TNFe*> Documentos(TNFe* ANFe) const;
    // Each event with the document it prints with (possibly none).
    std::vector<std::pair<const TInfEventoCollectionItem*, const TNFe*>> EventosComDocumento(TNFe* ANFe) const;

    std::unique_ptr<TFonte> FFonte;
    bool FExibeEAN = false;
};

}  // namespace qvx
