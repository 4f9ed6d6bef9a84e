#pragma once
// The fiscal sales console among the screens: "Notas Emitidas" of the ribbon and the point
// of sale's fiscal-coupon cancel key open it by the name "TfrmConsVendaSAT".

namespace qvx {
class ScreenRegistry;
}

namespace qvx::issuing {

void registrarTelaConsultaFiscal(ScreenRegistry& registry);

}  // namespace qvx::issuing
