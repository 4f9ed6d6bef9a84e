#pragma once
// The screens of the registers, by the names the ribbon and the other screens open them.

namespace qvx {

class ScreenRegistry;

namespace registers {
void registrarTelas(ScreenRegistry& registry);
}

}  // namespace qvx
