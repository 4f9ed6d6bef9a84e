#pragma once
// EnviaNFCeContingencia: the offline NFC-e of a list of sales (the fiscal console's or the
// cash closing's) sent to the tax authority, with a log of each outcome beside them.

#include <QString>
#include <QVector>

#include "sales/emissao/emissor_fiscal.h"

namespace qvx::issuing {

// Sends every sale of state 3 (offline, within 24 hours) that is not cancelled, for the
// login company; writes "NFCe/NFCeContingencia/log_transmissao<dd_mm_yyyy_hh_nn>.txt" when
// any was tried and, when any failed, offers to open it.
ResultadoReenvioContingencia EnviaNFCeContingencia(const QVector<VendaContingencia>& vendas);

// The resend above as the closings reach it.
void RegistraReenvioContingenciaNFCe();

}  // namespace qvx::issuing
