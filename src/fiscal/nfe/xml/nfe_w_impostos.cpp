// The item's tax groups: imposto (ICMS, IPI, II, PIS, COFINS, ISSQN, the interstate
// partition) and the returned-goods group impostoDevol, written by impostos_item.cpp and
// grupo_icms.cpp.

#include "fiscal/nfe/xml/impostos_item.h"
#include "fiscal/nfe/xml/nfe_w.h"
#include "fiscal/nfe/xml/nfe_w_escrita.h"

namespace qvx {

void TNFeW::GerarDetImposto(int i)
{
    EscritaNFe e = EscritaDe(*this);
    qvx::GerarDetImposto(e, i);
}

void TNFeW::GerarDetDevol(int i)
{
    EscritaNFe e = EscritaDe(*this);
    qvx::GerarDetDevol(e, i);
}

}  // namespace qvx
