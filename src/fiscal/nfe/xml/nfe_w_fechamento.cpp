// The groups after the items: totals, transport, billing, payments, additional information,
// export, purchase, sugar-cane supply and the technical responsible, written by
// fechamento_nfe.cpp. GerarInfNFe calls them in the layout's order and under its conditions
// (pag and infRespTec by layout and model).

#include "fiscal/nfe/xml/fechamento_nfe.h"
#include "fiscal/nfe/xml/nfe_w.h"
#include "fiscal/nfe/xml/nfe_w_escrita.h"

namespace qvx {
namespace {

template <void (*Grupo)(EscritaNFe&)>
void escrever(TNFeW& w)
{
    EscritaNFe e = EscritaDe(w);
    Grupo(e);
}

}  // namespace

void TNFeW::GerarTotal() { escrever<qvx::GerarTotal>(*this); }
void TNFeW::GerarTransp() { escrever<qvx::GerarTransp>(*this); }
void TNFeW::GerarCobr() { escrever<qvx::GerarCobr>(*this); }
void TNFeW::Gerarpag() { escrever<qvx::Gerarpag>(*this); }
void TNFeW::GerarInfAdic() { escrever<qvx::GerarInfAdic>(*this); }
void TNFeW::GerarExporta() { escrever<qvx::GerarExporta>(*this); }
void TNFeW::GerarCompra() { escrever<qvx::GerarCompra>(*this); }
void TNFeW::GerarCana() { escrever<qvx::GerarCana>(*this); }
void TNFeW::GerarinfRespTec() { escrever<qvx::GerarinfRespTec>(*this); }

}  // namespace qvx
