#pragma once
// The documents of the writer's golden files: an NFC-e 4.00 as sent and authorised (QR code,
// signature, protocol), an NF-e 4.00 with every party and referenced-document kind, an NF-e
// 3.10 in contingency to a foreign buyer, and an NF-e 2.00 with a vehicle and a fuel item.
// Each golden file under golden/ is written by hand from the layout of its version.

#include "fiscal/nfe/model/nfe.h"

namespace qvx::test {

void preencherNFCe400(TNFe& nfe);
void preencherNFe400(TNFe& nfe);
void preencherNFe310(TNFe& nfe);
void preencherNFe200(TNFe& nfe);

// Complete documents with taxes, totals, transport and payments, as sent (no protocol): the
// NFC-e 4.00 above with its two items, and the NF-e 4.00 above with five items of several
// ICMS situations.
void preencherNFCe400Completa(TNFe& nfe);
void preencherNFe400Completa(TNFe& nfe);

// The smallest document the item tests add their items to: an NF-e of the given version in
// production, issuer and recipient filled, no items.
void preencherBaseItens(TNFe& nfe, double versao);

// One plain item: cProd "P1", NCM 21069090, CFOP 5102, 1 UN at 10.00.
TDetCollectionItem& novoItem(TNFe& nfe, int nItem);

}  // namespace qvx::test
