#pragma once
// What the SAT component needs of a CF-e extract printer: a printout (the settings every
// printout of a fiscal document shares), the three printouts and the link back to the
// component. The printers themselves live with the other printouts; this library only
// declares them. The link is mutual and non-owning: setting it on either side sets the
// other, and each side forgets the other when it is destroyed.

#include "fiscal/core/component/qvx_dfe_report.h"

namespace qvx {

class TQvxSAT;

namespace cfe {
class TCFe;
}
namespace cfecanc {
class TCFeCanc;
}

class TQvxSATExtrato : public TQvxDFeReport {
public:
    using TQvxDFeReport::TQvxDFeReport;

    TQvxSAT* SAT() const { return FSAT; }
    // Detaches the previous SAT component and tells the new one its extract.
    void SetSAT(TQvxSAT* ASAT);

    // With no document, the SAT component's own CF-e (and cancellation) is printed.
    virtual void ImprimirExtrato(cfe::TCFe* ACFe = nullptr) = 0;
    virtual void ImprimirExtratoResumido(cfe::TCFe* ACFe = nullptr) = 0;
    virtual void ImprimirExtratoCancelamento(cfe::TCFe* ACFe = nullptr, cfecanc::TCFeCanc* ACFeCanc = nullptr) = 0;

protected:
    void Notification(TQvxComponent* AComponent, TOperation Operation) override;

private:
    TQvxSAT* FSAT = nullptr;
};

}  // namespace qvx
