#pragma once
// Registration of the sale closing for the screens that open it by name.

namespace qvx {
class ScreenRegistry;
}

namespace qvx::fechamento {

// "TfrmPDVFechamento" with the arguments id_venda, devolucao, valor_devolucao,
// desconto_atacado and atacado (and reimprimir for a printing-only form).
void registrarTelas(ScreenRegistry& registry);

}  // namespace qvx::fechamento
