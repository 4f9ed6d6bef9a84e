/*
 * Builds the unfilled signature as text and finds the identifier it refers to, by string search
 * and concatenation, with no XML parser and no state kept between calls. EncontrarURI returns the
 * bare identifier and SignatureElement puts the "#" before it, so a caller passes the value on
 * unchanged. The digest choice sets both the signature and the digest algorithm, which
 * algoritmosDe keeps in step.
 */
#include "fiscal/core/ssl/assinatura_xml.h"

#include "fiscal/core/component/qvx_dfe_exception.h"
#include "fiscal/core/texto_util.h"

namespace qvx {
namespace {

struct Algoritmos {
    std::string_view assinatura;
    std::string_view digest;
};

Algoritmos algoritmosDe(TSSLDgst digest)
{
    switch (digest) {
    case dgstSHA256:
        return {"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256", "http://www.w3.org/2001/04/xmlenc#sha256"};
    case dgstSHA512:
        return {"http://www.w3.org/2001/04/xmldsig-more#rsa-sha512", "http://www.w3.org/2001/04/xmlenc#sha512"};
    default:
        return {kXmlDsigRsaSha1, kXmlDsigSha1};
    }
}

std::string emptyElement(std::string_view nome, std::string_view algoritmo)
{
    return "<" + std::string(nome) + " Algorithm=\"" + std::string(algoritmo) + "\" />";
}

}  // namespace

bool XmlEstaAssinado(std::string_view AXML) { return LowerCaseAscii(AXML).find("<signature") != std::string::npos; }

std::string SignatureElement(std::string_view URI, bool AddX509Data, std::string_view IdSignature, TSSLDgst Digest)
{
    const Algoritmos alg = algoritmosDe(Digest);
    // An empty URI stays empty, without "#": in XML-Signature, URI="" refers to the whole document
    // that holds the signature, while "#A1" refers to the element identified as A1.
    const std::string referencia = URI.empty() ? std::string() : "#" + std::string(URI);
    std::string xml = "<Signature xmlns=\"" + std::string(kXmlDsig) + "\"" + std::string(IdSignature) + ">";
    xml += "<SignedInfo>";
    xml += emptyElement("CanonicalizationMethod", kC14N);
    xml += emptyElement("SignatureMethod", alg.assinatura);
    xml += "<Reference URI=\"" + referencia + "\">";
    // The order counts: the enveloped transform takes the signature out of the signed content
    // before canonicalisation, since the digest cannot cover the element that stores it.
    xml += "<Transforms>" + emptyElement("Transform", kEnveloped) + emptyElement("Transform", kC14N) + "</Transforms>";
    xml += emptyElement("DigestMethod", alg.digest);
    xml += "<DigestValue></DigestValue>";
    xml += "</Reference></SignedInfo>";
    xml += "<SignatureValue></SignatureValue>";
    xml += "<KeyInfo>";
    if (AddX509Data)
        xml += "<X509Data><X509Certificate></X509Certificate></X509Data>";
    xml += "</KeyInfo>";
    xml += "</Signature>";
    return xml;
}

std::string EncontrarURI(std::string_view AXML, std::string_view docElement, std::string_view IdAttr)
{
    // The "=" belongs to the searched text, so "Id" does not stop at a longer name such as
    // "IdLote=".
    const std::string atributo = (IdAttr.empty() ? std::string("Id") : std::string(IdAttr)) + "=";
    if (docElement.empty())
        return {};
    const std::size_t elemento = AXML.find("<" + std::string(docElement));
    if (elemento == std::string_view::npos)
        return {};
    const std::size_t achado = AXML.find(atributo, elemento);
    if (achado == std::string_view::npos)
        return {};
    const std::size_t abre = AXML.find('"', achado + 1);
    if (abre == std::string_view::npos)
        throw EQvxDFeException("Não encontrei inicio do URI: aspas inicial");
    const std::size_t fecha = AXML.find('"', abre + 1);
    if (fecha == std::string_view::npos)
        throw EQvxDFeException("Não encontrei inicio do URI: aspas final");
    // For Id="A1" found at position 10, abre is 13 and fecha is 16, so two characters are taken
    // from 14.
    return std::string(AXML.substr(abre + 1, fecha - abre - 1));
}

}  // namespace qvx
