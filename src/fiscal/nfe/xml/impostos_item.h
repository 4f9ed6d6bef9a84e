#pragma once
// The item's tax frame (imposto) and its groups other than ICMS: IPI, II, PIS, PISST,
// COFINS, COFINSST, ISSQN and the interstate partition ICMSUFDest; and the returned-goods
// group impostoDevol. Each takes the item index i (0-based).

#include "fiscal/nfe/xml/escrita_nfe.h"

namespace qvx {

// The group imposto: which tax groups the item holds and in which order.
void GerarDetImposto(EscritaNFe& e, int i);

void GerarDetImpostoIPI(EscritaNFe& e, int i);  // stores "999" into an empty IPI.cEnq
void GerarDetImpostoII(EscritaNFe& e, int i);
void GerarDetImpostoPIS(EscritaNFe& e, int i);
void GerarDetImpostoPISST(EscritaNFe& e, int i);
void GerarDetImpostoCOFINS(EscritaNFe& e, int i);
void GerarDetImpostoCOFINSST(EscritaNFe& e, int i);
void GerarDetImpostoISSQN(EscritaNFe& e, int i);
void GerarDetImpostoICMSUFDest(EscritaNFe& e, int i);
// The group impostoDevol; the item loop calls it when the item's pDevol > 0.
void GerarDetDevol(EscritaNFe& e, int i);

}  // namespace qvx
