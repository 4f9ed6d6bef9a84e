#pragma once
// The restaurant's screens in the screen registry.

namespace qvx {
class ScreenRegistry;
}

namespace qvx::restaurante {

// "TfrmJuncaoefechamentocomanda": the ribbon's "Fechamento contas" and the point of sale;
// "TfrmMonitorpreparo" (tipo_exibicao 1 or 2): "Monitor de preparo" and "Monitor de entrega".
void registrarTelas(ScreenRegistry& registry);

}  // namespace qvx::restaurante
