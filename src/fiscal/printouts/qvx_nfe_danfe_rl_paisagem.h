#pragma once
#include "fiscal/printouts/qvx_nfe_danfe_rl.h"
namespace qvx {
class TfrlDANFeRLPaisagem final : public TfrlDANFeRL {
public:
    TfrlDANFeRLPaisagem(TQvxNFeDANFeRL& ADANFe, const TNFe& ANFe) : TfrlDANFeRL(ADANFe, ANFe) {}
    report::Document RLNFe() override { return report::Document(); }
};
}
