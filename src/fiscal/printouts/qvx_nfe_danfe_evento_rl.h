#pragma once
// The base of the printout of an NF-e event: the event, its document when there is one and
// the printout component, and the two outputs (preview or printer, PDF). The layout itself
// is the descendant's.

#include <string>

#include "fiscal/nfe/componente/qvx_dfe_danfe_report.h"
#include "fiscal/nfe/eventos/env_evento_nfe.h"
#include "fiscal/printouts/fonte_danfe.h"
#include "platform/report/document.h"

namespace qvx {

class TfrlDANFeEventoRL {
public:
    virtual ~TfrlDANFeEventoRL() = default;
    TfrlDANFeEventoRL(const TfrlDANFeEventoRL&) = delete;
    TfrlDANFeEventoRL& operator=(const TfrlDANFeEventoRL&) = delete;

    // The pages of the event.
    virtual report::Document RLEvento() const = 0;

protected:
    // AMarcaDagua: the watermark picture's file, none when it names no file.
    TfrlDANFeEventoRL(TQvxDFeDANFeReport& ADANFe, const TFonte& AFonte, const std::string& AMarcaDagua,
                      const TInfEventoCollectionItem& AEventoNFe, const TNFe* ANFe);

    // The modal preview with MostraPreview on, else the printer.
    void Exibir() const;
    // With a document, the PDF is titled "Evento - Nota fiscal nº ..." and carries its keywords.
    void Gravar(const std::string& AFile) const;

    TQvxDFeDANFeReport& fpDANFe;
    const TFonte& fpFonte;
    std::string fpMarcaDagua;
    const TInfEventoCollectionItem& fpEventoNFe;
    const TNFe* fpNFe;
};

}  // namespace qvx
