#pragma once
// What the TXT tests share: the golden files of golden/ (kept with LF line ends, read here with
// the CR LF the TXT form has) and the rich document the goldens are written from.

#include <string>

#include "fiscal/nfe/model/nfe.h"

namespace qvx::test {

// golden/<nome> with every line ended by CR LF.
std::string goldenTXT(const std::string& nome);

// The NF-e 4.00 of the writer's complete fixtures at `versao`: referenced documents of every
// kind, pick-up and delivery places, five items of several ICMS situations with IPI by rate and
// additional information, a carrier, a volume with two seals, billing, payment and additional
// information for the authority and the taxpayer.
TNFe notaRica(double versao);

}  // namespace qvx::test
