/*
 * Keeps the link between an extract printer and its SAT component the same on both sides, and
 * drops it when the component is destroyed.
 */
#include "fiscal/sat/qvx_sat_extrato.h"

#include "fiscal/sat/qvx_sat.h"

namespace qvx {

void TQvxSATExtrato::SetSAT(TQvxSAT* ASAT)
{
    if (ASAT == FSAT)
        return;
    TQvxSAT* anterior = FSAT;
    // Cleared before the old component is told, so that if it answers with SetSAT(nullptr) the
    // equality test above ends the exchange.
    FSAT = nullptr;
    if (anterior) {
        anterior->RemoveFreeNotification(this);
        if (anterior->Extrato() == this)
            anterior->SetExtrato(nullptr);
    }
    FSAT = ASAT;
    if (FSAT) {
        FSAT->FreeNotification(this);
        FSAT->SetExtrato(this);
    }
}

void TQvxSATExtrato::Notification(TQvxComponent* AComponent, TOperation Operation)
{
    TQvxDFeReport::Notification(AComponent, Operation);
    // Addresses only: the SAT component is already past its own destructor.
    if (Operation == opRemove && static_cast<const void*>(AComponent) == static_cast<const void*>(FSAT))
        FSAT = nullptr;
}

}  // namespace qvx
