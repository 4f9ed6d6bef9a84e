/*
 * Resets the CF-e tree in two tiers and converts it to and from XML. Clear rebuilds the fixed part
 * and hands the sale fields to ClearSessao, so that they are reset in one place. GerarXML and
 * SetXMLString each run a short-lived writer or reader over this same document and then store the
 * text in FXMLOriginal.
 */
#include "fiscal/sat/cfe.h"

#include "fiscal/sat/cfe_r.h"
#include "fiscal/sat/cfe_w.h"
#include "fiscal/sat/documento_xml.h"

namespace qvx::cfe {

void TideBase::ClearSessao()
{
    cNF = 0;
    nCFe = 0;
    dhEmi = TDateTime();
    cDV = 0;
    assinaturaQRCODE.clear();
}

bool TEntrega::Vazia() const
{
    return xLgr.empty() && nro.empty() && xCpl.empty() && xBairro.empty() && xMun.empty() && UF.empty();
}

TCFe::TCFe() { Clear(); }

void TCFe::Clear()
{
    infCFe = TInfCFe();
    ide = Tide();
    Emit = TEmit();
    ClearSessao();
}

void TCFe::ClearSessao()
{
    LimparArquivo();
    ide.ClearSessao();
    Dest = TDest();
    Entrega = TEntrega();
    Det.Clear();
    Total = TTotal();
    Pagto.Clear();
    InfAdic.infCpl.clear();
    InfAdic.obsFisco.Clear();
    obsFisco.Clear();
    signature.Clear();
}

std::string TCFe::GerarXML(bool ApenasTagsAplicacao)
{
    TCFeW writer(*this);
    CopiarOpcoes(writer.Gerador.Opcoes);
    writer.Opcoes.AjustarTagNro = AjustarTagNro;
    writer.GerarXml(ApenasTagsAplicacao);

    // The text is UTF-8 already; only the declaration is missing, as the writer writes none.
    const std::string& xml = writer.Gerador.ArquivoFormatoXML;
    FXMLOriginal = DeclaraUTF8(xml) ? xml : std::string(kDeclaracaoXmlUTF8) + xml;
    return FXMLOriginal;
}

void TCFe::SetXMLString(std::string_view AValue)
{
    TCFeR reader(*this);
    // Only a text that declares UTF-8 loses its declaration; any other reaches the reader whole.
    reader.Leitor.Arquivo = DeclaraUTF8(AValue) ? SemDeclaracaoXML(AValue) : std::string(AValue);
    reader.LerXml();
    FXMLOriginal = std::string(AValue);
}

}  // namespace qvx::cfe
