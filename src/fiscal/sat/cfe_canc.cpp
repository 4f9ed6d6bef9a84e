/*
 * Resets the cancellation in two tiers and runs its writer and reader over it. The reader calls
 * Clear itself, so SetXMLString needs no reset of its own.
 */
#include "fiscal/sat/cfe_canc.h"

#include "fiscal/sat/cfe_canc_r.h"
#include "fiscal/sat/cfe_canc_w.h"

namespace qvx::cfecanc {

TCFeCanc::TCFeCanc() { Clear(); }

void TCFeCanc::Clear()
{
    // Assigning a fresh TInfCFe here would also reset dhEmi, which Clear has to keep.
    infCFe.versao = 0;
    infCFe.ID.clear();
    infCFe.chCanc.clear();
    ide = Tide();
    Emit = TEmit();
    ClearSessao();
}

void TCFeCanc::ClearSessao()
{
    LimparArquivo();
    ide.ClearSessao();
    Dest = TDest();
    Total = TTotal();
    InfAdic.obsFisco.Clear();
    signature.Clear();
}

std::string TCFeCanc::GerarXML(bool ApenasTagsAplicacao)
{
    TCFeCancW writer(*this);
    CopiarOpcoes(writer.Gerador.Opcoes);
    writer.GerarXml(ApenasTagsAplicacao);
    FXMLOriginal = writer.Gerador.ArquivoFormatoXML;
    return FXMLOriginal;
}

void TCFeCanc::SetXMLString(std::string_view AValue)
{
    TCFeCancR reader(*this);
    reader.Leitor.Arquivo = std::string(AValue);
    reader.LerXml();
    FXMLOriginal = std::string(AValue);
}

}  // namespace qvx::cfecanc
