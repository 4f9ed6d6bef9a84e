/*
 * Shared text work for XML signing back ends: it places an unsigned signature element in a
 * document, tidies the XML once signed, and reads the signature algorithm from a signature's text.
 * Signing, schema validation and verification themselves throw here until a derived class
 * overrides them. All the editing is plain string search, not parsing, so tags must appear exactly
 * as searched for, without a namespace prefix or attributes in those that are matched whole.
 */
#include "fiscal/core/ssl/dfe_ssl_xmlsign_class.h"

#include <algorithm>

#include "fiscal/core/ssl/dfe_ssl.h"
#include "fiscal/core/ssl/assinatura_xml.h"
#include "fiscal/core/texto_util.h"

namespace qvx {

TDFeSSLXmlSignClass::TDFeSSLXmlSignClass(TDFeSSL& ADFeSSL) : FpDFeSSL(ADFeSSL) {}

TDFeSSLXmlSignClass::~TDFeSSLXmlSignClass() = default;

std::string TDFeSSLXmlSignClass::Assinar(const std::string&, const std::string&, const std::string&,
                                         const std::string&, const std::string&, const std::string&,
                                         const std::string&)
{
    throw EQvxDFeException(std::string(NomeClasse()) + ".Assinar, não implementado");
}

bool TDFeSSLXmlSignClass::Validar(const std::string&, const std::string&, std::string& MsgErro)
{
    // Cleared before the throw, so the caller's variable holds no text from an earlier call.
    MsgErro.clear();
    throw EQvxDFeException(std::string("\"Validar\" não suportado em: ") + NomeClasse());
}

bool TDFeSSLXmlSignClass::VerificarAssinatura(const std::string&, std::string& MsgErro, const std::string&,
                                              const std::string&, const std::string&, const std::string&,
                                              const std::string&)
{
    MsgErro.clear();
    throw EQvxDFeException(std::string("\"ValidarAssinatura\" não suportado em: ") + NomeClasse());
}

bool TDFeSSLXmlSignClass::VerificarAssinaturaFiscal(const std::string&, std::string& MsgErro, const std::string&,
                                                    TConteudoAssinado&, const std::string&)
{
    MsgErro.clear();
    throw EQvxDFeException(std::string("\"ValidarAssinatura\" não suportado em: ") + NomeClasse());
}

std::string TDFeSSLXmlSignClass::AdicionarSignatureElement(const std::string& ConteudoXML, bool AddX509Data,
                                                           const std::string& docElement,
                                                           const std::string& IdSignature,
                                                           const std::string& IdAttr)
{
    const std::string uri = EncontrarURI(ConteudoXML, docElement, IdAttr);
    const std::string fechamento = "</" + docElement + ">";
    // The last closing tag is taken, so the signature becomes the last child of that element: with
    // docElement "a", `<a><b/></a>` receives it between `<b/>` and `</a>`. An empty docElement
    // searches for `</>` and normally ends in the exception.
    const auto pos = ConteudoXML.rfind(fechamento);
    if (pos == std::string::npos)
        throw EQvxDFeException("Não encontrei final do elemento: " + fechamento);
    std::string r = ConteudoXML;
    r.insert(pos, SignatureElement(uri, AddX509Data, IdSignature, FpDFeSSL.SSLDgst()));
    return r;
}

namespace {

// Drops a leading XML declaration unless it names UTF-8 in any letter case. One with no encoding
// at all goes too; an unterminated one is left alone.
void removerDeclaracaoNaoUTF8(std::string& texto)
{
    if (texto.rfind("<?xml", 0) != 0)
        return;
    const auto fim = texto.find("?>");
    if (fim == std::string::npos)
        return;
    const std::string declaracao = UpperCaseAscii(texto.substr(0, fim));
    if (declaracao.find("UTF-8") == std::string::npos)
        texto.erase(0, fim + 2);
}

}  // namespace

// Breaks are deleted without putting a blank in their place, so "a", a line break and "b" become
// "ab".
std::string TDFeSSLXmlSignClass::SemQuebrasDeLinha(std::string texto)
{
    std::erase(texto, '\n');
    std::erase(texto, '\r');
    return texto;
}

// Cleans up signed XML in a fixed order: declaration and line breaks first, since removing them
// shifts positions, then the certificate, then blanks. Every later edit lies after
// posSignatureValue, which therefore stays valid throughout.
std::string TDFeSSLXmlSignClass::AjustarXMLAssinado(const std::string& ConteudoXML, const std::string& X509DER)
{
    std::string xml = ConteudoXML;
    removerDeclaracaoNaoUTF8(xml);
    xml = SemQuebrasDeLinha(std::move(xml));

    // The last SignatureValue is used, so signatures placed earlier in the document keep their
    // certificates and blanks. Without one, the text returns here and X509DER is not inserted.
    const auto posSignatureValue = xml.rfind("<SignatureValue>");
    if (posSignatureValue == std::string::npos)
        return xml;

    // A given certificate replaces everything inside X509Data or, failing that, everything inside
    // KeyInfo, wrapped in a new X509Data. If neither pair of tags is found, nothing is inserted.
    if (!X509DER.empty()) {
        const std::string certificado = "<X509Certificate>" + X509DER + "</X509Certificate>";
        const auto inicioX509Data = xml.find("<X509Data>", posSignatureValue);
        const auto fimX509Data = xml.rfind("</X509Data>");
        if (inicioX509Data != std::string::npos && fimX509Data != std::string::npos && fimX509Data > inicioX509Data) {
            const auto inicio = inicioX509Data + std::string("<X509Data>").size();
            xml.replace(inicio, fimX509Data - inicio, certificado);
        } else {
            const auto inicioKeyInfo = xml.find("<KeyInfo>", posSignatureValue);
            const auto fimKeyInfo = xml.rfind("</KeyInfo>");
            if (inicioKeyInfo != std::string::npos && fimKeyInfo != std::string::npos && fimKeyInfo > inicioKeyInfo) {
                const auto inicio = inicioKeyInfo + std::string("<KeyInfo>").size();
                xml.replace(inicio, fimKeyInfo - inicio, "<X509Data>" + certificado + "</X509Data>");
            }
        }
    } else {
        // With no certificate given, only the last one present is kept: for A, B, C the erase runs
        // from the start of A to the start of C. A single certificate gives equal positions and
        // stays.
        const auto primeiro = xml.find("<X509Certificate>", posSignatureValue);
        const auto ultimo = xml.rfind("<X509Certificate>");
        if (primeiro != std::string::npos && ultimo > primeiro)
            xml.erase(primeiro, ultimo - primeiro);
    }

    // Searched only now because the edits above may have moved KeyInfo's end. Blanks are removed
    // from SignatureValue up to that point, or to the end of the text without KeyInfo; whitespace
    // carries no meaning in base64, so "AB CD" and "ABCD" decode alike.
    const auto fimKeyInfo = xml.find("</KeyInfo>", posSignatureValue);
    const auto fim = fimKeyInfo == std::string::npos ? xml.size() : fimKeyInfo;
    const auto novoFim = std::remove_if(xml.begin() + static_cast<std::ptrdiff_t>(posSignatureValue),
                                        xml.begin() + static_cast<std::ptrdiff_t>(fim),
                                        [](char c) { return c == ' ' || c == '\t'; });
    // remove_if only shifts the kept characters forward; this erase drops the leftover tail and
    // keeps what follows `fim`.
    xml.erase(novoFim, xml.begin() + static_cast<std::ptrdiff_t>(fim));
    return xml;
}

// Takes the name after the namespace in the SignatureMethod tag, so an Algorithm ending in
// `xmldsig#rsa-sha1` yields dgstSHA1. Either namespace is accepted with any of the three names, in
// any letter case; a missing or other name throws.
TSSLDgst TDFeSSLXmlSignClass::GetSignDigestAlgorithm(const std::string& SignatureNode)
{
    static const std::string dsig = "http://www.w3.org/2000/09/xmldsig#";
    static const std::string dsigMore = "http://www.w3.org/2001/04/xmldsig-more#";
    std::string nome;
    const auto metodo = SignatureNode.find("SignatureMethod");
    if (metodo != std::string::npos) {
        // Only the SignatureMethod tag itself: the transforms after it name the namespace too.
        const std::string tag = SignatureNode.substr(metodo, SignatureNode.find('>', metodo) - metodo);
        auto inicio = tag.find(dsig);
        std::size_t tamanho = dsig.size();
        if (inicio == std::string::npos) {
            inicio = tag.find(dsigMore);
            tamanho = dsigMore.size();
        }
        if (inicio != std::string::npos) {
            inicio += tamanho;
            // Either quote style ends the value; with no closing quote the rest of the tag is
            // taken.
            const auto fim = tag.find_first_of("\"'", inicio);
            nome = LowerCaseAscii(tag.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio));
        }
    }
    if (nome.empty())
        throw EQvxDFeException("Não foi possivel recuperar o \"Digest Algorithm\" do XML");
    if (nome == "rsa-sha1")
        return dgstSHA1;
    if (nome == "rsa-sha256")
        return dgstSHA256;
    if (nome == "rsa-sha512")
        return dgstSHA512;
    throw EQvxDFeException("Digest Algorithm, \"" + nome + "\" não suportado");
}

}  // namespace qvx
