#pragma once
// Registers the screens of payment forms and conditions, accounts, bank accounts,
// districts, cities and NCM codes under the names the ribbon opens.

namespace qvx {
class ScreenRegistry;
}

namespace qvx::cadastros {

void registrarTelasPagamentoLocalidades(ScreenRegistry& registro);

}  // namespace qvx::cadastros
