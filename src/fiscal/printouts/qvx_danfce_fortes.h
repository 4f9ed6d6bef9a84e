#pragma once
// The DANFCe on the page-report engine: the receipt of an NFC-e, sold or cancelled, on a
// roll as wide as LarguraBobina and as long as its content, to the printer, the preview or
// a PDF. The voiding operations stay refused.

#include <QFont>

#include "fiscal/printouts/qvx_nfe_danfce_class.h"

namespace qvx {

class TQvxNFeDANFCeFortes : public TQvxNFeDANFCEClass {
public:
    explicit TQvxNFeDANFCeFortes(TQvxComponent* AOwner = nullptr);

    int TamanhoLogoHeight = 50;  // pixels
    int TamanhoLogoWidth = 77;   // pixels
    QFont FonteLinhaItem;

    void ImprimirDANFE(TNFe* NFe = nullptr) override;
    void ImprimirDANFECancelado(TNFe* NFe = nullptr) override;
    void ImprimirDANFEResumido(TNFe* NFe = nullptr) override;
    void ImprimirDANFEPDF(TNFe* NFe = nullptr) override;
    void ImprimirDANFEResumidoPDF(TNFe* NFe = nullptr) override;
    void ImprimirEVENTO(TNFe* NFe = nullptr) override;
    void ImprimirEVENTOPDF(TNFe* NFe = nullptr) override;

    // The document given; without one the first of the linked NF-e component
    // ("Componente QvxNFe não atribuído" without a component).
    void AtribuirNFe(TNFe* NFe);
    const TNFe* NFe() const { return FpNFe; }

    std::string ClassName() const override { return "TQvxNFeDANFCeFortes"; }

private:
    enum class Layout { Venda, Cancelado };
    void Imprimir(TNFe* NFe, Layout layout, bool resumido, bool pdf);

    const TNFe* FpNFe = nullptr;
};

}  // namespace qvx
