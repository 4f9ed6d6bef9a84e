#pragma once
// The voiding printout on A4 portrait: the title, the voided range with the authority's
// answer, and the footer with the time of printing, the system and the user.

#include "fiscal/printouts/qvx_nfe_da_inut_rl.h"

namespace qvx {

class TfrmNFeDAInutRLRetrato final : public TfrmNFeDAInutRL {
public:
    TfrmNFeDAInutRLRetrato(TQvxDFeDANFeReport& aDANFe, const TFonte& AFonte, const TinutNFe& AInutNFe,
                           const TNFe* ANFe = nullptr);

    static void Imprimir(TQvxDFeDANFeReport& aDANFe, const TFonte& AFonte, const TinutNFe& AInutNFe,
                         const TNFe* ANFe = nullptr);
    static void SalvarPDF(TQvxDFeDANFeReport& aDANFe, const TFonte& AFonte, const TinutNFe& AInutNFe,
                          const std::string& AFile, const TNFe* ANFe = nullptr);

    report::Document RLNFeInut() const override;

    // The right of the footer: Sistema, " - " and Usuario; either alone when the other is empty.
    static std::string SistemaEUsuario(const std::string& sistema, const std::string& usuario);
};

}  // namespace qvx
