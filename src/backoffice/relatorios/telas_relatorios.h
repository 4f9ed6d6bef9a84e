#pragma once
// The report forms in the screen registry, under the names the ribbon opens; the hub and
// the stock reports take the argument "relatorio", the sales chart "grafico".

namespace qvx {
class ScreenRegistry;
}

namespace qvx::backoffice {

void registrarTelasRelatorios(ScreenRegistry& registry);

}  // namespace qvx::backoffice
