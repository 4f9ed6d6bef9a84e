#pragma once
// The security facade of a fiscal component: the certificate settings, one crypto, one HTTP and
// one XML-signing back end chosen by three settings, and what the components ask of them:
// the certificate and its data, digests and HMAC, signing, schema validation, signature
// verification, and the sending of a SOAP request under one lock, optionally on a send thread
// with a deadline.
//
// Back ends on this platform: crypto on OpenSSL (cryOpenSSL; the Windows choices cryCapicom and
// cryWinCrypt are served by it too), HTTPS on libcurl (httpOpenSSL; httpWinINet, httpWinHttp
// and httpIndy are served by it too), XML signing on libxml2 with xmlsec1, the fiscal documents'
// own signature shape on libxml2's C14N and OpenSSL alone (xsLibXml2; xsMsXml and
// xsMsXmlCapicom are served by it too). The Windows certificate store does not exist here.

#include <functional>
#include <istream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fiscal/core/ssl/dados_certificado.h"
#include "fiscal/core/ssl/dfe_ssl_crypt_class.h"
#include "fiscal/core/ssl/origem_certificado.h"
#include "fiscal/core/ssl/dfe_ssl_http_class.h"
#include "fiscal/core/data_hora.h"
#include "fiscal/core/component/qvx_dfe_exception.h"
#include "fiscal/core/ssl/ssl_types.h"
#include "fiscal/core/ssl/dfe_ssl_xmlsign_class.h"

namespace qvx {

// May sign in place of the back end: a changed `ConteudoXML` counts as signed.
using TDFeSSLAntesDeAssinar =
    std::function<void(std::string& ConteudoXML, const std::string& docElement, const std::string& infElement,
                       const std::string& SignatureNode, const std::string& SelectionNamespaces,
                       const std::string& IdSignature)>;

class TDFeSSL {
public:
    TDFeSSL();
    virtual ~TDFeSSL();
    TDFeSSL(const TDFeSSL&) = delete;
    TDFeSSL& operator=(const TDFeSSL&) = delete;

    // ---- settings
    TSSLCryptLib SSLCryptLib() const { return FSSLCryptLib; }
    void SetSSLCryptLib(TSSLCryptLib AValue);
    TSSLHttpLib SSLHttpLib() const { return FSSLHttpLib; }
    void SetSSLHttpLib(TSSLHttpLib AValue);
    TSSLXmlSignLib SSLXmlSignLib() const { return FSSLXmlSignLib; }
    void SetSSLXmlSignLib(TSSLXmlSignLib AValue);

    TSSLType SSLType() const { return FSSLType; }
    void SetSSLType(TSSLType v) { FSSLType = v; }
    TSSLDgst SSLDgst() const { return FSSLDgst; }
    void SetSSLDgst(TSSLDgst v) { FSSLDgst = v; }
    TSSLStoreLocation StoreLocation() const { return FStoreLocation; }
    void SetStoreLocation(TSSLStoreLocation v) { FStoreLocation = v; }
    const std::string& StoreName() const { return FStoreName; }
    void SetStoreName(const std::string& v) { FStoreName = v; }

    // One certificate source at a time: setting one clears the other two; a change lets go
    // of the certificate read from the old source.
    const TOrigemCertificado& OrigemCertificado() const { return FOrigemCertificado; }
    const std::string& ArquivoPFX() const { return FOrigemCertificado.ArquivoPFX(); }
    void SetArquivoPFX(const std::string& AValue);
    const std::string& DadosPFX() const { return FOrigemCertificado.DadosPFX(); }
    void SetDadosPFX(const std::string& AValue);
    const std::string& NumeroSerie() const { return FOrigemCertificado.NumeroSerie(); }
    // Blanks removed, upper-cased.
    void SetNumeroSerie(const std::string& AValue);
    void SetSenha(const std::string& AValue);
    // The clear password, for the back ends as they open the certificate.
    std::string GetSenha() const { return FOrigemCertificado.GetSenha(); }

    const std::string& ProxyHost() const { return FProxyHost; }
    void SetProxyHost(const std::string& v) { FProxyHost = v; }
    const std::string& ProxyPort() const { return FProxyPort; }
    void SetProxyPort(const std::string& v) { FProxyPort = v; }
    const std::string& ProxyUser() const { return FProxyUser; }
    void SetProxyUser(const std::string& v) { FProxyUser = v; }
    const std::string& ProxyPass() const { return FProxyPass; }
    void SetProxyPass(const std::string& v) { FProxyPass = v; }
    int TimeOut() const { return FTimeOut; }
    void SetTimeOut(int milissegundos) { FTimeOut = milissegundos; }
    bool TimeOutPorThread() const { return FTimeOutPorThread; }
    void SetTimeOutPorThread(bool v) { FTimeOutPorThread = v; }
    const std::string& NameSpaceURI() const { return FNameSpaceURI; }
    void SetNameSpaceURI(const std::string& v) { FNameSpaceURI = v; }
    bool UseCertificateHTTP() const { return FUseCertificateHTTP; }
    void SetUseCertificateHTTP(bool v) { FUseCertificateHTTP = v; }
    // The authorities that HTTPS servers must be certified by (a PEM file); empty: the
    // system's bundle. The server's certificate and name are always checked.
    const std::string& ArquivoCA() const { return FArquivoCA; }
    void SetArquivoCA(const std::string& v) { FArquivoCA = v; }
    TDFeSSLAntesDeAssinar AntesDeAssinar;

    // ---- state
    bool CertificadoLido() const;
    void* CertContextWinApi();
    std::string CertNumeroSerie();
    TDateTime CertDataVenc();
    std::string CertCertificadora();
    std::string CertIssuerName();
    std::string CertSubjectName();
    std::string CertRazaoSocial();
    std::string CertCNPJ();
    TSSLTipoCertificado CertTipo();
    TDadosCertificado& DadosCertificado();
    TListaCertificados& ListaCertificados();
    int HTTPResultCode();
    int InternalErrorCode();
    // Whether the last request may have reached the server whole: its body was written
    // entirely, or a send thread ended without telling how far it got. A failure after it,
    // whatever came back (no answer, a time-out, an HTTP error status such as a gateway's
    // 502 or 504, an empty reply), may have left the server holding what was sent; only a
    // refused connection, a name or TLS failure, or a body cut while it was written is not.
    bool PedidoEnviado();
    TDFeSSLCryptClass& SSLCryptClass() { return *FSSLCryptClass; }
    TDFeSSLHttpClass& SSLHttpClass() { return *FSSLHttpClass; }
    // None after a refused signing back end.
    TDFeSSLXmlSignClass* SSLXmlSignClass() { return FSSLXmlSignClass.get(); }

    // ---- certificate
    void CarregarCertificado();
    void CarregarCertificadoSeNecessario();
    void DescarregarCertificado();
    void LerCertificadosStore();
    std::string SelecionarCertificado();
    virtual bool CarregarCertificadoPublico(const std::string& DadosX509Base64);
    void ValidarCNPJCertificado(const std::string& CNPJDocumento);

    // ---- digests
    std::string CalcHash(std::istream* AStream, TSSLDgst Digest, TSSLHashOutput ModoSaida = outHexa,
                         bool Assina = false);
    std::string CalcHash(const std::string& AString, TSSLDgst Digest, TSSLHashOutput ModoSaida = outHexa,
                         bool Assina = false);
    std::string CalcHash(const std::vector<std::string>& AStringList, TSSLDgst Digest,
                         TSSLHashOutput ModoSaida = outHexa, bool Assina = false);
    std::string CalcHashArquivo(const std::string& NomeArquivo, TSSLDgst Digest,
                                TSSLHashOutput ModoSaida = outHexa, bool Assina = false);
    bool ValidarHash(std::istream* AStream, TSSLDgst Digest, const std::string& Hash, bool Assinado = false);
    bool ValidarHash(const std::string& AString, TSSLDgst Digest, const std::string& Hash, bool Assinado = false);
    bool ValidarHash(const std::vector<std::string>& AStringList, TSSLDgst Digest, const std::string& Hash,
                     bool Assinado = false);
    std::string CalcHMAC(const std::string& BinaryString, const std::string& AKey, TSSLDgst Digest);

    // ---- XML
    std::string Assinar(const std::string& ConteudoXML, const std::string& docElement, const std::string& infElement,
                        const std::string& SignatureNode = {}, const std::string& SelectionNamespaces = {},
                        const std::string& IdSignature = {}, const std::string& IdAttr = {});
    bool Validar(const std::string& ConteudoXML, const std::string& ArqSchema, std::string& MsgErro);
    bool VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro, const std::string& infElement = {},
                             const std::string& SignatureNode = {}, const std::string& SelectionNamespaces = {},
                             const std::string& IdSignature = {}, const std::string& IdAttr = {});
    // The signature of a document from outside, in the fiscal profile only (TDFeSSLXmlSignClass).
    bool VerificarAssinaturaFiscal(const std::string& ConteudoXML, std::string& MsgErro, const std::string& infElement,
                                   TConteudoAssinado& coberto, const std::string& IdAttr = {});

    // ---- HTTPS
    std::string Enviar(const std::string& ConteudoXML, const std::string& AURL, const std::string& ASoapAction,
                       const std::string& AMimeType = {});

    // What a send needs of these settings, with the loaded certificate when it goes along.
    TParametrosHTTP ParametrosHTTP() const;
    // The lock that serialises this facade's sends, shared with its send threads.
    std::shared_ptr<std::mutex> TravaEnvio() const { return FHttpSend; }
    // Keeps the bytes a back end read from `ArquivoPFX`, without changing the source.
    void GuardarDadosPFXLidos(const std::string& dados) { FOrigemCertificado.GuardarDadosPFXLidos(dados); }

private:
    std::string EnviarPorThread(const std::string& ConteudoXML, const std::string& AURL,
                                const std::string& ASoapAction, const std::string& AMimeType);
    TDFeSSLXmlSignClass& XmlSign();

    TSSLCryptLib FSSLCryptLib = cryNone;
    TSSLHttpLib FSSLHttpLib = httpNone;
    TSSLXmlSignLib FSSLXmlSignLib = xsNone;
    TSSLType FSSLType = LT_all;
    TSSLDgst FSSLDgst = dgstSHA1;
    TSSLStoreLocation FStoreLocation = slCurrentUser;
    std::string FStoreName = "My";
    TOrigemCertificado FOrigemCertificado;
    std::string FProxyHost;
    std::string FProxyPort;
    std::string FProxyUser;
    std::string FProxyPass;
    int FTimeOut = 5000;
    bool FTimeOutPorThread = false;
    bool FEnvioIncerto = false;  // the last send thread ended without telling
    std::string FNameSpaceURI;
    bool FUseCertificateHTTP = true;
    std::string FArquivoCA;

    // Shared with the send threads, which may outlive the facade.
    std::shared_ptr<std::mutex> FHttpSend;
    std::unique_ptr<TDFeSSLCryptClass> FSSLCryptClass;
    std::unique_ptr<TDFeSSLHttpClass> FSSLHttpClass;
    std::unique_ptr<TDFeSSLXmlSignClass> FSSLXmlSignClass;
};

}  // namespace qvx
