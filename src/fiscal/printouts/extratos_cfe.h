#pragma once
// The CF-e extract printers the CF-e requests of issuing print with: the ESC/POS extract and
// the page extract, which src/app gives issuing's CF-e issuer.

#include <memory>

#include "fiscal/issuing/extrato_cfe.h"
#include "fiscal/printouts/qvx_sat_extrato_escpos.h"
#include "fiscal/printouts/qvx_sat_extrato_fortes.h"

namespace qvx::printouts {

class ExtratosCFeImpressos : public issuing::ExtratosCFe {
public:
    TQvxSATExtrato& ExtratoPOS(TQvxPosPrinter& impressora, const issuing::OpcoesExtratoCFe& opcoes) override;
    TQvxSATExtrato& ExtratoPagina(const issuing::OpcoesExtratoCFe& opcoes) override;

private:
    std::unique_ptr<TQvxSATExtratoESCPOS> pos_;
    std::unique_ptr<TQvxSATExtratoFortes> pagina_;
};

}  // namespace qvx::printouts
