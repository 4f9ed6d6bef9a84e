#pragma once
#include "fiscal/printouts/qvx_nfe_danfe_rl.h"
namespace qvx {
class TfrlDANFeRLSimplificado final : public TfrlDANFeRL {
public:
    TfrlDANFeRLSimplificado(TQvxNFeDANFeRL& ADANFe, const TNFe& ANFe) : TfrlDANFeRL(ADANFe, ANFe) {}
    report::Document RLNFe() override { return report::Document(); }
};
}
