/*
 * Keeps free-notification links symmetric: a registration is entered in both lists, so whichever
 * component is destroyed first tells the other and leaves its list.
 */
#include "fiscal/core/component/qvx_component.h"

#include <algorithm>

namespace qvx {

TQvxComponent::~TQvxComponent()
{
    // A copy: the components told may drop their own links to this one meanwhile.
    const std::vector<TQvxComponent*> avisados = std::move(FFreeNotifies);
    // esquecer comes first, so outro no longer lists this dying component when its Notification
    // runs.
    for (TQvxComponent* outro : avisados) {
        outro->esquecer(this);
        outro->Notification(this, opRemove);
    }
}

void TQvxComponent::FreeNotification(TQvxComponent* AComponent)
{
    if (!AComponent || AComponent == this)
        return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
        FFreeNotifies.push_back(AComponent);
    auto& dele = AComponent->FFreeNotifies;
    if (std::find(dele.begin(), dele.end(), this) == dele.end())
        dele.push_back(this);
}

// Drops both directions at once, so neither side hears of the other's destruction afterwards.
void TQvxComponent::RemoveFreeNotification(TQvxComponent* AComponent)
{
    if (!AComponent)
        return;
    esquecer(AComponent);
    AComponent->esquecer(this);
}

void TQvxComponent::esquecer(TQvxComponent* AComponent)
{
    std::erase(FFreeNotifies, AComponent);
}

}  // namespace qvx
