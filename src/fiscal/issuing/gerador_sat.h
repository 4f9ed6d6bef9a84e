#pragma once
// GerarCFe: the CF-e of a closed sale through the SAT or MF-e device. It reads the sale,
// computes its figures (cents rounded halves away from zero, the closing's discount and
// surcharge on the subtotal only), has the device authorise it, writes the outcome back to
// the sale, its closing, items and payments in one transaction and prints the extract.
// It also cancels the sale's CF-e and queries its session.
//
// The device's authorisation is never lost to what follows it: a write-back that fails is
// shown and logged with the key, an extract that does not print is shown, and the sale
// still counts as issued. A sale whose CF-e is recorded is not sent again.
//
// The session number of each call is recorded (cfe_emissao, pending) before the device is
// called. A call whose answer was never written back (the process died, the write-back
// failed) is settled by asking the device for that session: the CF-e it issued is written
// back and printed; only a session the device does not know is sent again.

#include <QString>

#include "fiscal/issuing/aritmetica_venda.h"
#include "fiscal/issuing/extrato_cfe.h"
#include "sales/emissao/emissor_fiscal.h"

namespace qvx::issuing {

// The CF-e issuer on the SAT route of the closings, with the extract printers it prints
// through (printouts sit above issuing).
void RegistraEmissaoCFe(FabricaExtratosCFe extratos);

class GerarCFe : public EmissorFiscal {
public:
    // True when the device authorised the sale (6000), now or before. False leaves the
    // device's code and message, or code 0 and the adapter's text.
    bool Autorizar(int Ven_001, int Emp_001, bool emContingencia = false) override;
    // Autorizada once the sale holds its CF-e's key; Pendente while a call's answer is unread.
    EstadoEmissao Estado(int Ven_001, int Emp_001) override;
    // True when the device cancelled the sale's CF-e (7000).
    bool Cancelar(int Ven_001, int Emp_001);
    // The sale's recorded session on the device, shown as its code and message.
    void Consultar(int Ven_001, int Emp_001);

    int iVen_001 = 0;
    int iEmp_001 = 0;
};

// The figures of the CF-e: those of the consumer documents with halves rounded away from
// zero, the closing's discount and surcharge left to the subtotal, ICMS computed for the
// codes "00", "20", "90" and "101" only, no COFINS quantity base, and the tax-burden text
// headed by its total.
VendaCalculada CalculaVendaCFe(const DadosVenda& dados);

}  // namespace qvx::issuing
