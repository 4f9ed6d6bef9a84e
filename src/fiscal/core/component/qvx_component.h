#pragma once
// The base of the fiscal components and of what they link to (configuration groups, the
// mail component, the MF-e Integrador): a name, an owner and free-notification.
//
// The owner is a back reference only; whoever creates a component keeps it (usually in a
// std::unique_ptr). Free-notification lets a component hold a plain, non-owning link to
// another: when the linked component is destroyed, every component that asked to be told
// receives Notification(it, opRemove) and clears its link.
//
// Components whose constructors would need virtual calls (a base that builds parts a
// descendant chooses) finish in AfterConstruction, run by CriarComponente right after the
// constructor, when the object has its final type.

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qvx {

enum TOperation : int { opInsert, opRemove };

class TQvxComponent {
public:
    explicit TQvxComponent(TQvxComponent* AOwner = nullptr) : FOwner(AOwner) {}
    virtual ~TQvxComponent();
    TQvxComponent(const TQvxComponent&) = delete;
    TQvxComponent& operator=(const TQvxComponent&) = delete;

    TQvxComponent* Owner() const { return FOwner; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& AName) { FName = AName; }

    // `AComponent` is told when this component is destroyed (and the reverse).
    void FreeNotification(TQvxComponent* AComponent);
    void RemoveFreeNotification(TQvxComponent* AComponent);

    // Second step of the construction; descendants that override it call the base first.
    virtual void AfterConstruction() {}

protected:
    // `AComponent` is going (opRemove); it is still a TQvxComponent, nothing more.
    virtual void Notification(TQvxComponent* /*AComponent*/, TOperation /*Operation*/) {}

private:
    void esquecer(TQvxComponent* AComponent);

    TQvxComponent* FOwner;
    std::string FName;
    std::vector<TQvxComponent*> FFreeNotifies;
};

// Builds a component in its two steps: the constructor, then AfterConstruction.
template <class T, class... Args>
std::unique_ptr<T> CriarComponente(Args&&... args)
{
    auto componente = std::make_unique<T>(std::forward<Args>(args)...);
    componente->AfterConstruction();
    return componente;
}

}  // namespace qvx
