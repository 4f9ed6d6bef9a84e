// The item's tax groups: imposto (ICMS, IPI, II, PIS, COFINS, ISSQN, the interstate
// partition) and the returned-goods group impostoDevol. Not written yet: an item ends with
// its product group and its additional information.

#include "fiscal/nfe/xml/nfe_w.h"

namespace qvx {

void TNFeW::GerarDetImposto(int /*i*/) {}

void TNFeW::GerarDetDevol(int /*i*/) {}

}  // namespace qvx
