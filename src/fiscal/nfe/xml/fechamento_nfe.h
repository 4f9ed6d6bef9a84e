#pragma once
// The groups the NF-e writer writes after the items: totals, transport, billing, payments,
// additional information, export, purchase, sugar cane and the technical responsible. They
// write what the tree holds; no total is computed here.

#include "fiscal/nfe/xml/nfe_w.h"

namespace qvx {

void GerarTotal(TNFeW& w);
void GerarTransp(TNFeW& w);
void GerarCobr(TNFeW& w);
void Gerarpag(TNFeW& w);
void GerarInfAdic(TNFeW& w);
void GerarExporta(TNFeW& w);
void GerarCompra(TNFeW& w);
void GerarCana(TNFeW& w);
// From layout 4.00; the caller decides.
void GerarinfRespTec(TNFeW& w);

}  // namespace qvx
