/*
 * Builds the XML Signature element by handing a writer its groups and fields in document order.
 * The four values must be set before GerarXML, while the algorithms are fixed constants. The text
 * is left in the writer, and the returned flag tells only of the writer's alerts.
 */
#include "fiscal/core/xml/signature.h"

#include "fiscal/core/ssl/assinatura_xml.h"
#include "fiscal/core/xml/texto_xml.h"

namespace qvx {
namespace {

// The closing slash makes the tag an empty element, so these groups get no closing call in
// GerarXML.
std::string comAlgoritmo(std::string_view elemento, std::string_view algoritmo)
{
    return std::string(elemento) + " Algorithm=\"" + std::string(algoritmo) + "\"/";
}

}  // namespace

void TSignature::Clear()
{
    URI.clear();
    DigestValue.clear();
    SignatureValue.clear();
    X509Certificate.clear();
}

void TSignature::Assign(const TSignature& Source)
{
    URI = Source.URI;
    DigestValue = Source.DigestValue;
    SignatureValue = Source.SignatureValue;
    X509Certificate = Source.X509Certificate;
}

bool TSignature::GerarXML()
{
    Gerador.ArquivoFormatoXML.clear();
    // Empty values as an opening and a closing tag: the shape the back ends fill in.
    Gerador.Opcoes.TagVaziaNoFormatoResumido = false;
    Gerador.FIgnorarTagIdentacao = "|CanonicalizationMethod|SignatureMethod|Transform Algorithm|DigestMethod|";

    Gerador.wGrupo("Signature xmlns=\"" + std::string(kXmlDsig) + "\"", "XS01");
    Gerador.wGrupo("SignedInfo", "XS02");
    Gerador.wGrupo(comAlgoritmo("CanonicalizationMethod", kC14N), "XS03");
    Gerador.wGrupo(comAlgoritmo("SignatureMethod", kXmlDsigRsaSha1), "XS05");
    // The URI becomes part of an attribute inside the tag, so it is escaped here.
    Gerador.wGrupo("Reference URI=\"" + EscaparTextoXML(URI) + "\"", "XS07");
    Gerador.wGrupo("Transforms", "XS10");
    // Transforms apply in the order written: the Signature element is first taken out of the
    // signed content, since the digest cannot cover itself, and what remains is canonicalised.
    Gerador.wGrupo(comAlgoritmo("Transform", kEnveloped), "SX12");
    Gerador.wGrupo(comAlgoritmo("Transform", kC14N), "SX12");
    Gerador.wGrupo("/Transforms");
    Gerador.wGrupo(comAlgoritmo("DigestMethod", kXmlDsigSha1), "XS15");
    Gerador.wCampo(tcStr, "XS17", "DigestValue", 0, 999, 1, DigestValue, "Digest Value", false);
    Gerador.wGrupo("/Reference");
    Gerador.wGrupo("/SignedInfo");
    // Stands outside SignedInfo because it is the signature over that element.
    Gerador.wCampo(tcStr, "XS18", "SignatureValue", 0, 999, 1, SignatureValue, "Signature Value", false);
    Gerador.wGrupo("KeyInfo", "XS19");
    Gerador.wGrupo("X509Data", "XS20");
    Gerador.wCampo(tcStr, "XS21", "X509Certificate", 0, 999, 1, X509Certificate, "X509 Certificate", false);
    Gerador.wGrupo("/X509Data");
    Gerador.wGrupo("/KeyInfo");
    Gerador.wGrupo("/Signature");
    return Gerador.ListaDeAlertas.empty();
}

}  // namespace qvx
