/*
 * Loads an NF-e from a file and saves it again, choosing between the text it was read from and a
 * newly written one.
 */
#include "fiscal/nfe/xml/arquivo_nfe.h"

#include "fiscal/core/arquivo_util.h"
#include "fiscal/nfe/xml/nfe_r.h"
#include "fiscal/nfe/xml/nfe_w.h"

namespace qvx {

// Both are required: a protocol without the text read gives no bytes to return.
bool NFeAutorizadaLida(const TNFe& nfe) { return !nfe.procNFe.nProt.empty() && !nfe.XMLOriginal.empty(); }

std::string XMLParaGuardar(TNFe& nfe)
{
    if (NFeAutorizadaLida(nfe))
        return nfe.XMLOriginal;
    TNFeW escritor(nfe);
    escritor.GerarXml();
    return escritor.Gerador.ArquivoFormatoXML;
}

void CarregarNFe(TNFe& nfe, const std::string& arquivo)
{
    TNFeR leitor(nfe);
    leitor.Leitor.Arquivo = LerArquivo(arquivo);
    leitor.LerXml();
}

void GravarNFe(TNFe& nfe, const std::string& arquivo) { GravarArquivo(arquivo, XMLParaGuardar(nfe)); }

}  // namespace qvx
