#pragma once
// The groups the NF-e writer writes after the items: totals, transport, billing, payments,
// additional information, export, purchase, sugar cane and the technical responsible. They
// write what the tree holds; no total is computed here.

#include "fiscal/nfe/xml/escrita_nfe.h"

namespace qvx {

void GerarTotal(EscritaNFe& e);
void GerarTransp(EscritaNFe& e);
void GerarCobr(EscritaNFe& e);
void Gerarpag(EscritaNFe& e);
void GerarInfAdic(EscritaNFe& e);
void GerarExporta(EscritaNFe& e);
void GerarCompra(EscritaNFe& e);
void GerarCana(EscritaNFe& e);
// From layout 4.00; the caller decides.
void GerarinfRespTec(EscritaNFe& e);

}  // namespace qvx
