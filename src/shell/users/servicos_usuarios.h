#pragma once
// What the user register calls that the login, a layer above it, supplies. The login sets
// its entry at start-up (registrarServicosLogin); an entry nobody set does nothing.

#include <functional>

namespace qvx {

struct ServicosUsuarios {
    // After the user register closes: the logged user's part of the login state read again.
    std::function<void()> recarregaUsuarioLogado;
};

ServicosUsuarios& servicosUsuarios();

}  // namespace qvx
