#pragma once
// The restaurant's screens in the screen registry.

namespace qvx {
class ScreenRegistry;
}

namespace qvx::restaurante {

// "TfrmJuncaoefechamentocomanda": the ribbon's "Fechamento contas" and the point of sale.
void registrarTelas(ScreenRegistry& registry);

}  // namespace qvx::restaurante
