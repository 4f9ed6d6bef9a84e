#pragma once
// The item's ICMS group of the NF-e writer.

#include <string>

#include "fiscal/nfe/xml/nfe_w.h"

namespace qvx {

// The suffix after "ICMS" in the name of the normal-regime group of a CST.
std::string BuscaTag(TpcnCSTIcms t, double versao);

// Writes the group ICMS of item i (0-based).
void GerarDetImpostoICMS(TNFeW& w, int i);

}  // namespace qvx
