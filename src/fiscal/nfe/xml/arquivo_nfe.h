#pragma once
// An NF-e or NFC-e as the bytes that are stored, printed, e-mailed and sent on. An authorised
// document that was read keeps the bytes it was read from, so that its issuer's signature
// and the authority's protocol stay as they were; only a new document is written from its
// tree.

#include <string>

#include "fiscal/nfe/model/nfe.h"

namespace qvx {

// True when the tree holds an authority's protocol and the text it was read from.
bool NFeAutorizadaLida(const TNFe& nfe);

// The original bytes of an authorised document that was read; for any other, the writer's
// text of the tree (its alerts are the writer's business, as when sending).
std::string XMLParaGuardar(TNFe& nfe);

// Reads the file into the tree, which keeps its bytes; a file that cannot be read or a text
// that is no NF-e raises.
void CarregarNFe(TNFe& nfe, const std::string& arquivo);
// Writes XMLParaGuardar to the file, replacing it.
void GravarNFe(TNFe& nfe, const std::string& arquivo);

}  // namespace qvx
