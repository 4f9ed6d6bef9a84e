#pragma once
// The screens of this library, by the names the ribbon and the other screens open them.

namespace qvx {
class ScreenRegistry;
}

namespace qvx::caixa {

void registrarTelas(ScreenRegistry& registry);

}  // namespace qvx::caixa
