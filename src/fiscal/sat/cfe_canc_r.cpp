/*
 * Fills the cancellation from the XML in Leitor.Arquivo, group by group. rExtrai selects a group
 * at a nesting level and the field reads after it work on that selection, so each extraction must
 * directly precede its own fields. A group that is absent stays as Clear left it.
 */
#include "fiscal/sat/cfe_canc_r.h"

#include <stdexcept>

#include "fiscal/sat/leitura_sat.h"

namespace qvx::cfecanc {

bool TCFeCancR::LerXml()
{
    CFeCanc.Clear();
    LerInfCFe();
    LerIde();
    LerEmit();
    if (!Leitor.rExtrai(1, "dest").empty())
        CFeCanc.Dest.CNPJCPF = Leitor.rCampoCNPJCPF();
    if (!Leitor.rExtrai(1, "total").empty())
        CFeCanc.Total.vCFe = Leitor.rCampo(tcDe4, "vCFe").AsAmount();
    if (!Leitor.rExtrai(1, "infAdic").empty())
        cfe::LerObsFisco(Leitor, 2, CFeCanc.InfAdic.obsFisco);
    cfe::LerAssinatura(Leitor, CFeCanc.signature);
    return true;
}

std::string TCFeCancR::texto(std::string_view tag) const { return Leitor.rCampo(tcStr, tag).AsString(); }

void TCFeCancR::LerInfCFe()
{
    if (Leitor.rExtrai(1, "infCFe").empty())
        return;
    TInfCFe& inf = CFeCanc.infCFe;
    inf.Id = Leitor.rAtributo("Id");
    inf.ID = cfe::ChaveSemPrefixo(inf.Id);
    // An invalid_argument from the conversion becomes version 0, so the rest of the cancellation
    // is still read.
    try {
        inf.versao = ValorCampo(Leitor.rAtributo("versao")).AsFloat();
    } catch (const std::invalid_argument&) {
        inf.versao = 0;
    }
    inf.chCanc = Leitor.rAtributo("chCanc");
    // In a complete cancellation the first date and time of infCFe are its own, ahead of
    // the cancelled CF-e's in ide.
    inf.SetdEmi(Leitor.rCampo(tcDatCFe, "dEmi").AsDateTime());
    inf.SethEmi(Leitor.rCampo(tcHorCFe, "hEmi").AsDateTime());
}

void TCFeCancR::LerIde()
{
    if (Leitor.rExtrai(1, "ide").empty())
        return;
    cfe::LerIde(Leitor, CFeCanc.ide);
}

void TCFeCancR::LerEmit()
{
    if (Leitor.rExtrai(1, "emit").empty())
        return;
    TEmit& emit = CFeCanc.Emit;
    emit.CNPJ = Leitor.rCampoCNPJCPF();
    emit.xNome = texto("xNome");
    emit.xFant = texto("xFant");
    emit.IE = texto("IE");
    emit.IM = texto("IM");
    // Extracted after the issuer's own fields, as from here on the reader works on the nested
    // address.
    if (!Leitor.rExtrai(2, "enderEmit").empty())
        cfe::LerEnderEmit(Leitor, emit.EnderEmit);
}

}  // namespace qvx::cfecanc
