#pragma once
// The XML-signing back end on libxml2 with xmlsec1 (OpenSSL): the enveloped signature of the
// element with the identifier, in the SHA-1 or SHA-256 form of the facade's SSLDgst; schema
// validation; signature verification with the certificate the signature carries. The fiscal
// documents' own signature shape is signed and checked by libxml2's C14N and OpenSSL alone
// (assinatura_perfil_fiscal.h); xmlsec1 serves every other shape. A text in the plain shape the
// writers produce is signed on the text itself, to the same bytes (assinatura_texto.h).

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "fiscal/core/ssl/assinatura_perfil_fiscal.h"
#include "fiscal/core/ssl/credencial_tls.h"
#include "fiscal/core/ssl/dfe_ssl_xmlsign_class.h"

struct _xmlSchema;
struct _xmlSecKeysMngr;
struct _xmlSecKey;

namespace qvx {

class TDFeSSLXmlSignLibXml2 : public TDFeSSLXmlSignClass {
public:
    explicit TDFeSSLXmlSignLibXml2(TDFeSSL& ADFeSSL);
    ~TDFeSSLXmlSignLibXml2() override;

    const char* NomeClasse() const override { return "TDFeSSLXmlSignLibXml2"; }

    std::string Assinar(const std::string& ConteudoXML, const std::string& docElement, const std::string& infElement,
                        const std::string& SignatureNode, const std::string& SelectionNamespaces,
                        const std::string& IdSignature, const std::string& IdAttr) override;
    bool Validar(const std::string& ConteudoXML, const std::string& ArqSchema, std::string& MsgErro) override;
    bool VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro, const std::string& infElement,
                             const std::string& SignatureNode, const std::string& SelectionNamespaces,
                             const std::string& IdSignature, const std::string& IdAttr) override;
    bool VerificarAssinaturaFiscal(const std::string& ConteudoXML, std::string& MsgErro, const std::string& infElement,
                                   TConteudoAssinado& coberto, const std::string& IdAttr) override;

    // The two ways Assinar takes, each on its own: on the text, none when the text or the
    // request is outside its shape; on the parsed tree, for any text.
    std::optional<std::string> AssinarNoTexto(const std::string& ConteudoXML, const std::string& docElement,
                                              const std::string& SignatureNode, const std::string& IdSignature,
                                              const std::string& IdAttr);
    std::string AssinarNaArvore(const std::string& ConteudoXML, const std::string& docElement,
                                const std::string& infElement, const std::string& SignatureNode,
                                const std::string& SelectionNamespaces, const std::string& IdSignature,
                                const std::string& IdAttr);

private:
    std::shared_ptr<const TCredencialTLS> CredencialParaAssinar();
    // False, with nothing changed, when the signature is not of the fiscal profile.
    bool AssinarPerfilFiscalSePossivel(xmlDoc* doc, xmlNode* assinatura, const TCredencialTLS& credencial,
                                       const std::string& certificadoBase64);
    void AssinarComXmlSec(xmlNode* assinatura, const TCredencialTLS& credencial, const class ColetorErrosXml& coletor);
    // None when the signature is not of the fiscal profile or carries no usable RSA key.
    // `escolhido` is the element chosen as signed; null: the one the reference's identifier names.
    std::optional<TResultadoVerificacao> VerificarPerfilFiscalSePossivel(xmlDoc* doc, xmlNode* assinatura,
                                                                         xmlNode* escolhido = nullptr);
    bool VerificarComXmlSec(xmlNode* assinatura, std::string& MsgErro, const class ColetorErrosXml& coletor);
    // The key of the one certificate the signature carries; none for none or several.
    _xmlSecKey* ChaveDaAssinatura(xmlNode* assinatura);
    // The document parsed with its identifiers declared, the one element `infElement` and the
    // one signature chosen for it (SelecionarAssinaturaFiscal); false with the reason in MsgErro.
    struct AssinaturaEscolhida;
    bool EscolherAssinatura(const std::string& ConteudoXML, const std::string& infElement, const std::string& IdAttr,
                            AssinaturaEscolhida& escolhida, std::string& MsgErro);
    _xmlSchema* Schema(const std::string& ArqSchema);
    // The public key of a certificate (Base64 DER), decoded once per certificate; none when
    // the text is no certificate.
    _xmlSecKey* ChaveDoCertificado(const std::string& certificadoBase64);

    struct SchemaLido {
        std::filesystem::file_time_type alteracao;
        _xmlSchema* schema;
    };
    std::map<std::string, SchemaLido> FSchemas;  // parsed once per file version
    _xmlSecKeysMngr* FGerenciadorChaves = nullptr;
    std::map<std::string, _xmlSecKey*> FChavesVerificacao;
};

}  // namespace qvx
