/*
 * Gives the document tree its few behaviours beyond storage: version fallback and formatting,
 * default countries, and loading from XML through a reader bound to the document itself.
 */
#include "fiscal/nfe/model/nfe.h"

#include "fiscal/nfe/xml/nfe_r.h"
#include "platform/rounding.h"

namespace qvx {

void TInfNFe::Assign(const TInfNFe& Source)
{
    ID = Source.ID;
    FVersao = Source.GetVersao();
}

double TInfNFe::GetVersao() const { return FVersao > 0 ? FVersao : 2.0; }

std::string TInfNFe::GetVersaoStr() const
{
    return "versao=\"" + roundedDecimalText(GetVersao(), 2, RoundingMode::HalfUp) + "\"";
}

TNFe::TNFe()
{
    Emit.EnderEmit.cPais = 1058;
    Emit.EnderEmit.xPais = "BRASIL";
    Dest.EnderDest.cPais = 1058;
    Dest.EnderDest.xPais = "BRASIL";
}

void TNFe::SetXMLString(const std::string& AValue)
{
    TNFeR leitor(*this);
    // LerXml takes no argument, so the text must be assigned first.
    leitor.Leitor.Arquivo = AValue;
    leitor.LerXml();
}

}  // namespace qvx
