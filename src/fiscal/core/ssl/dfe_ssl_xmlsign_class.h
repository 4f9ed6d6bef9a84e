#pragma once
// The XML-signing back end's contract: the enveloped signature of an element, schema
// validation and signature verification; with the text helpers its back ends share (the
// signature template, the clean-up of a signed text, the digest a signature names).

#include <string>
#include <vector>

#include "fiscal/core/ssl/ssl_types.h"

namespace qvx {

class TDFeSSL;

// What a verified signature of the fiscal profile covered: the bytes its reference digested
// (the signed element, canonical), the certificates it carries and its DigestValue.
struct TConteudoAssinado {
    std::string canonico;
    std::vector<std::string> certificados;
    std::string digestValue;
};

class TDFeSSLXmlSignClass {
public:
    explicit TDFeSSLXmlSignClass(TDFeSSL& ADFeSSL);
    virtual ~TDFeSSLXmlSignClass();
    TDFeSSLXmlSignClass(const TDFeSSLXmlSignClass&) = delete;
    TDFeSSLXmlSignClass& operator=(const TDFeSSLXmlSignClass&) = delete;

    virtual const char* NomeClasse() const { return "TDFeSSLXmlSignClass"; }

    virtual std::string Assinar(const std::string& ConteudoXML, const std::string& docElement,
                                const std::string& infElement, const std::string& SignatureNode,
                                const std::string& SelectionNamespaces, const std::string& IdSignature,
                                const std::string& IdAttr);
    virtual bool Validar(const std::string& ConteudoXML, const std::string& ArqSchema, std::string& MsgErro);
    virtual bool VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro,
                                     const std::string& infElement, const std::string& SignatureNode,
                                     const std::string& SelectionNamespaces, const std::string& IdSignature,
                                     const std::string& IdAttr);
    // The signature of a document from outside over `infElement`: the one signature of the
    // element that holds it, of the fiscal profile only (any other shape is refused, never
    // verified another way); when valid, what it covered goes to `coberto`.
    virtual bool VerificarAssinaturaFiscal(const std::string& ConteudoXML, std::string& MsgErro,
                                           const std::string& infElement, TConteudoAssinado& coberto,
                                           const std::string& IdAttr);

    // The empty signature element for the element with the identifier, put just before the
    // last closing tag of `docElement`.
    std::string AdicionarSignatureElement(const std::string& ConteudoXML, bool AddX509Data,
                                          const std::string& docElement, const std::string& IdSignature,
                                          const std::string& IdAttr);
    // A signed text as the fiscal layouts want it: no line breaks, one certificate (`X509DER`,
    // Base64, when given) and no blanks inside the signature value and key information.
    std::string AjustarXMLAssinado(const std::string& ConteudoXML, const std::string& X509DER);
    // The digest named by the SignatureMethod of a signature text.
    TSSLDgst GetSignDigestAlgorithm(const std::string& SignatureNode);

protected:
    static std::string SemQuebrasDeLinha(std::string texto);

    TDFeSSL& FpDFeSSL;
};

}  // namespace qvx
