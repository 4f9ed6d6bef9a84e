#pragma once
// The screens of the registers, by the names the ribbon and the other screens open them.

namespace qvx {
class ScreenRegistry;
}

namespace qvx::cadastros {

// Every register's screens: products and their small registers, payment forms and
// conditions, accounts, bank accounts, districts, cities and NCM codes, and the stock
// movement, adjustment and transfer.
void registrarTelas(ScreenRegistry& registry);

}  // namespace qvx::cadastros
