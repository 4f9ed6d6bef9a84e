// The groups after the items: totals, transport, billing, payments, additional information,
// export, purchase, sugar-cane supply and the technical responsible. GerarInfNFe calls them
// in the layout's order and under its conditions (pag and infRespTec by layout and model).
// Not written yet.

#include "fiscal/nfe/xml/nfe_w.h"

namespace qvx {

void TNFeW::GerarTotal() {}
void TNFeW::GerarTransp() {}
void TNFeW::GerarCobr() {}
void TNFeW::Gerarpag() {}
void TNFeW::GerarInfAdic() {}
void TNFeW::GerarExporta() {}
void TNFeW::GerarCompra() {}
void TNFeW::GerarCana() {}
void TNFeW::GerarinfRespTec() {}

}  // namespace qvx
