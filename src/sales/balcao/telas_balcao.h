#pragma once
// The screens of this library, by the names the ribbon and the other screens open them.

namespace qvx {
class ScreenRegistry;
}

namespace qvx::balcao {

void registrarTelas(ScreenRegistry& registry);

}  // namespace qvx::balcao
