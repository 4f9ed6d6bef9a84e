#pragma once
// The event printout on A4 portrait: the document's key data, the event and the authority's
// answer, the issuer and the recipient when the document is given, and by the event type
// the justification, the conditions of use with the correction, or the EPEC values.

#include "fiscal/printouts/qvx_nfe_danfe_evento_rl.h"

namespace qvx {

class TfrlDANFeEventoRLRetrato final : public TfrlDANFeEventoRL {
public:
    TfrlDANFeEventoRLRetrato(TQvxDFeDANFeReport& ADANFe, const TFonte& AFonte, const std::string& AMarcaDagua,
                             const TInfEventoCollectionItem& AEventoNFe, const TNFe* ANFe = nullptr);

    static void Imprimir(TQvxDFeDANFeReport& ADANFe, const TFonte& AFonte, const std::string& AMarcaDagua,
                         const TInfEventoCollectionItem& FEventoNFe, const TNFe* ANFe = nullptr);
    static void SalvarPDF(TQvxDFeDANFeReport& ADANFe, const TFonte& AFonte, const std::string& AMarcaDagua,
                          const TInfEventoCollectionItem& FEventoNFe, const std::string& AFile,
                          const TNFe* ANFe = nullptr);

    report::Document RLEvento() const override;

    // "CARTA DE CORREÇÃO ELETRÔNICA", "CANCELAMENTO DE NF-E", ...; "NOME DO EVENTO" for the
    // other types.
    static QString TituloEvento(TpcnTpEvento tipo);
};

}  // namespace qvx
