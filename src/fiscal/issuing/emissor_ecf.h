#pragma once
// The ECF route of the closings' fiscal issuer: a coupon on the terminal's fiscal printer.

#include "sales/emissao/emissor_fiscal.h"

namespace qvx::issuing {

class EmissorECF final : public EmissorFiscal {
public:
    // Prints the sale's coupon (GerarECF::Emitir) unless the sale already has one.
    bool Autorizar(int id_venda, int id_empresa, bool emContingencia) override;
    // Autorizada once the sale carries its coupon's number, else Nenhuma: a printer keeps no
    // record the program could ask about an interrupted coupon.
    EstadoEmissao Estado(int id_venda, int id_empresa) override;
};

// Registers the route for the closings.
void RegistraEmissorECF();

}  // namespace qvx::issuing
