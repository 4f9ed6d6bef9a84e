#pragma once
// The item's tax frame (imposto) and its groups other than ICMS: IPI, II, PIS, PISST,
// COFINS, COFINSST, ISSQN and the interstate partition ICMSUFDest; and the returned-goods
// group impostoDevol. Each takes the item index i (0-based).

#include "fiscal/nfe/xml/nfe_w.h"

namespace qvx {

// The group imposto: which tax groups the item holds and in which order.
void GerarDetImposto(TNFeW& w, int i);

void GerarDetImpostoIPI(TNFeW& w, int i);  // stores "999" into an empty IPI.cEnq
void GerarDetImpostoII(TNFeW& w, int i);
void GerarDetImpostoPIS(TNFeW& w, int i);
void GerarDetImpostoPISST(TNFeW& w, int i);
void GerarDetImpostoCOFINS(TNFeW& w, int i);
void GerarDetImpostoCOFINSST(TNFeW& w, int i);
void GerarDetImpostoISSQN(TNFeW& w, int i);
void GerarDetImpostoICMSUFDest(TNFeW& w, int i);
// The group impostoDevol; the item loop calls it when the item's pDevol > 0.
void GerarDetDevol(TNFeW& w, int i);

}  // namespace qvx
