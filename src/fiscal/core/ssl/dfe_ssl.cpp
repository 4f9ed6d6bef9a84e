/*
 * Puts certificates, digests, XML signing and HTTPS behind one facade that forwards to three
 * replaceable back ends. The back ends hold on to this object for their settings, and changing the
 * certificate source or the crypto back end unloads the current certificate. A send loads the
 * certificate if it is to be used, then goes out directly under a mutex or through a
 * TDFeSendThread with a deadline. FEnvioIncerto records when a threaded send ended without telling
 * whether the request left.
 */
#include "fiscal/core/ssl/dfe_ssl.h"

#include <openssl/crypto.h>
#include <openssl/hmac.h>

#include <chrono>
#include <filesystem>
#include <iterator>

#include "fiscal/core/ssl/dfe_http_openssl.h"
#include "fiscal/core/ssl/dfe_openssl.h"
#include "fiscal/core/component/dfe_send_thread.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/core/validador_documentos.h"
#include "fiscal/core/ssl/dfe_ssl_xmlsign_libxml2.h"
#include "fiscal/core/ssl/ssl_util.h"

namespace qvx {

namespace {

const char* const MimeTypePadrao = "application/soap+xml; charset=utf-8";

// The XML declaration at the start of the text when it declares UTF-8; else empty.
std::string DeclaracaoUTF8(const std::string& xml)
{
    // The declaration counts only at the very first byte; a leading space or byte order mark gives
    // an empty result.
    if (xml.rfind("<?xml", 0) != 0)
        return {};
    const auto fim = xml.find("?>");
    if (fim == std::string::npos)
        return {};
    std::string declaracao = xml.substr(0, fim + 2);
    // Only the comparison is in upper case, so encoding="utf-8" matches and the declaration is
    // returned as it was written.
    return UpperCaseAscii(declaracao).find("UTF-8") != std::string::npos ? declaracao : std::string();
}

std::string LerStream(std::istream* AStream)
{
    if (AStream == nullptr)
        throw EQvxDFeException("Stream inválido");
    // Reads from the stream's current position to its end and does not rewind, so a second call on
    // the same stream finds nothing and throws "Stream vazio".
    std::string dados((std::istreambuf_iterator<char>(*AStream)), std::istreambuf_iterator<char>());
    if (dados.empty())
        throw EQvxDFeException("Stream vazio");
    return dados;
}

// The text of a string list, each line ended by CR LF.
std::string TextoDaLista(const std::vector<std::string>& linhas)
{
    // The last line gets its ending too: "a" and "b" give "a\r\nb\r\n", which changes the digest
    // compared with the text lacking the final break. An empty list gives an empty string, which
    // the callers reject.
    std::string r;
    for (const auto& linha : linhas)
        r += linha + "\r\n";
    return r;
}

}  // namespace

// The base classes stand in as back ends until a setter picks a real one, so the three pointers
// start out non-null.
TDFeSSL::TDFeSSL()
    : FHttpSend(std::make_shared<std::mutex>()),
      FSSLCryptClass(std::make_unique<TDFeSSLCryptClass>(*this)),
      FSSLHttpClass(std::make_unique<TDFeSSLHttpClass>(this)),
      FSSLXmlSignClass(std::make_unique<TDFeSSLXmlSignClass>(*this))
{
}

TDFeSSL::~TDFeSSL()
{
    // The certificate is released while the whole facade still exists, since the back ends were
    // built with a reference to it.
    if (FSSLCryptClass)
        FSSLCryptClass->DescarregarCertificado();
    FSSLCryptClass.reset();
    FSSLHttpClass.reset();
    FSSLXmlSignClass.reset();
}

// ---- back ends

void TDFeSSL::SetSSLCryptLib(TSSLCryptLib AValue)
{
    // Choosing the same library again keeps the loaded certificate; a real change drops it, and it
    // has to be loaded again from the source.
    if (AValue == FSSLCryptLib && FSSLCryptClass)
        return;
    if (FSSLCryptClass)
        FSSLCryptClass->DescarregarCertificado();
    FSSLCryptClass.reset();
    switch (AValue) {
    case cryOpenSSL:
    case cryCapicom:  // the Windows crypto services: PKCS#12 files are served by OpenSSL here
    case cryWinCrypt:
        FSSLCryptClass = std::make_unique<TDFeOpenSSL>(*this);
        break;
    case cryNone:
        FSSLCryptClass = std::make_unique<TDFeSSLCryptClass>(*this);
        break;
    }
    // Recorded last, so if creating the back end throws, the setting keeps its former value and
    // the null pointer lets the same choice be tried again.
    FSSLCryptLib = AValue;
}

void TDFeSSL::SetSSLHttpLib(TSSLHttpLib AValue)
{
    if (AValue == FSSLHttpLib && FSSLHttpClass)
        return;
    // The old back end goes first, and with it the result codes of its last request.
    FSSLHttpClass.reset();
    switch (AValue) {
    case httpWinINet:  // the Windows HTTP interfaces and Indy: HTTPS is libcurl's here
    case httpWinHttp:
    case httpOpenSSL:
    case httpIndy:
        FSSLHttpClass = std::make_unique<TDFeHttpOpenSSL>(this);
        break;
    case httpNone:
        FSSLHttpClass = std::make_unique<TDFeSSLHttpClass>(this);
        break;
    }
    FSSLHttpLib = AValue;
}

void TDFeSSL::SetSSLXmlSignLib(TSSLXmlSignLib AValue)
{
    // A facade left without a signing back end by a refused choice gets one again even when
    // the setting names the back end it still reads.
    if (AValue == FSSLXmlSignLib && FSSLXmlSignClass)
        return;
    FSSLXmlSignClass.reset();
    switch (AValue) {
    case xsXmlSec:
        // The previous back end is already gone at this point, so after this exception XmlSign
        // throws until another library is chosen, while FSSLXmlSignLib keeps its former value.
        throw EQvxDFeException("Suporte a \"xsXmlSec\" foi desativado por compilação {$DEFINE DFE_SEM_OPENSSL} ou "
                               "{$DEFINE DFE_SEM_XMLSEC}");
    case xsMsXml:  // MSXML: signing is libxml2's (with xmlsec1) here
    case xsMsXmlCapicom:
    case xsLibXml2:
        FSSLXmlSignClass = std::make_unique<TDFeSSLXmlSignLibXml2>(*this);
        break;
    case xsNone:
        FSSLXmlSignClass = std::make_unique<TDFeSSLXmlSignClass>(*this);
        break;
    }
    FSSLXmlSignLib = AValue;
}

TDFeSSLXmlSignClass& TDFeSSL::XmlSign()
{
    // The signing and validation methods reach the back end through here, which turns a missing
    // one into a clear error instead of a null dereference.
    if (!FSSLXmlSignClass)
        throw EQvxDFeException("Nenhuma biblioteca de assinatura XML definida: escolha SSLXmlSignLib");
    return *FSSLXmlSignClass;
}

// ---- certificate source

void TDFeSSL::SetArquivoPFX(const std::string& AValue)
{
    // The four source setters share this pattern: the certificate is unloaded only when the source
    // answers true, so a later use opens it from the new settings.
    if (FOrigemCertificado.SetArquivoPFX(AValue))
        DescarregarCertificado();
}

void TDFeSSL::SetDadosPFX(const std::string& AValue)
{
    if (FOrigemCertificado.SetDadosPFX(AValue))
        DescarregarCertificado();
}

void TDFeSSL::SetNumeroSerie(const std::string& AValue)
{
    if (FOrigemCertificado.SetNumeroSerie(AValue))
        DescarregarCertificado();
}

void TDFeSSL::SetSenha(const std::string& AValue)
{
    if (FOrigemCertificado.SetSenha(AValue))
        DescarregarCertificado();
}

// ---- certificate

bool TDFeSSL::CertificadoLido() const { return FSSLCryptClass && FSSLCryptClass->CertificadoLido(); }

void* TDFeSSL::CertContextWinApi()
{
    // The context belongs to a loaded certificate, so loading has to come first.
    CarregarCertificadoSeNecessario();
    return FSSLCryptClass->GetCertContextWinApi();
}

std::string TDFeSSL::CertNumeroSerie() { return FSSLCryptClass->CertNumeroSerie(); }
TDateTime TDFeSSL::CertDataVenc() { return FSSLCryptClass->CertDataVenc(); }
std::string TDFeSSL::CertCertificadora() { return FSSLCryptClass->CertCertificadora(); }
std::string TDFeSSL::CertIssuerName() { return FSSLCryptClass->CertIssuerName(); }
std::string TDFeSSL::CertSubjectName() { return FSSLCryptClass->CertSubjectName(); }
std::string TDFeSSL::CertRazaoSocial() { return FSSLCryptClass->CertRazaoSocial(); }
std::string TDFeSSL::CertCNPJ() { return FSSLCryptClass->CertCNPJ(); }
TSSLTipoCertificado TDFeSSL::CertTipo() { return FSSLCryptClass->CertTipo(); }
TDadosCertificado& TDFeSSL::DadosCertificado() { return FSSLCryptClass->DadosCertificado(); }
TListaCertificados& TDFeSSL::ListaCertificados() { return FSSLCryptClass->ListaCertificados(); }
int TDFeSSL::HTTPResultCode() { return FSSLHttpClass->GetHTTPResultCode(); }
int TDFeSSL::InternalErrorCode() { return FSSLHttpClass->GetInternalErrorCode(); }
// FEnvioIncerto covers threaded sends, whose connection is not the one FSSLHttpClass knows about.
// True therefore means the request left or may have left.
bool TDFeSSL::PedidoEnviado() { return FEnvioIncerto || FSSLHttpClass->GetPedidoEnviado(); }


void TDFeSSL::CarregarCertificado() { FSSLCryptClass->CarregarCertificado(); }
void TDFeSSL::CarregarCertificadoSeNecessario() { FSSLCryptClass->CarregarCertificadoSeNecessario(); }

void TDFeSSL::DescarregarCertificado()
{
    if (FSSLCryptClass)
        FSSLCryptClass->DescarregarCertificado();
}

void TDFeSSL::LerCertificadosStore() { FSSLCryptClass->LerCertificadosStore(); }

std::string TDFeSSL::SelecionarCertificado()
{
    // An empty serial number means nothing was chosen, and the certificate in use is then not
    // reloaded.
    std::string numeroSerie = FSSLCryptClass->SelecionarCertificado();
    if (!numeroSerie.empty())
        CarregarCertificado();
    return numeroSerie;
}

bool TDFeSSL::CarregarCertificadoPublico(const std::string& DadosX509Base64)
{
    // Unloading comes before the empty check, so passing an empty text returns false and also
    // leaves no certificate loaded.
    DescarregarCertificado();
    if (DadosX509Base64.empty())
        return false;
    return FSSLCryptClass->CarregarCertificadoPublico(DadosX509Base64);
}

void TDFeSSL::ValidarCNPJCertificado(const std::string& CNPJDocumento)
{
    const std::string documento = OnlyNumber(CNPJDocumento);
    // The check applies only when both sides have 14 digits. An 11-digit CPF, or a certificate
    // without a CNPJ, passes without comparison.
    if (documento.size() != 14)
        return;
    const std::string certificado = OnlyNumber(CertCNPJ());
    if (certificado.size() != 14)
        return;
    const std::string erro = validador::CNPJ(documento);
    if (!erro.empty())
        throw EQvxDFeException("Erro CNPJ Documento: " + erro);
    // Only the first eight digits, the company's root, must agree, so a branch may use the head
    // office's certificate: 12345678000195 matches any certificate whose CNPJ starts with
    // 12345678.
    if (documento.compare(0, 8, certificado, 0, 8) != 0)
        throw EQvxDFeException("O CNPJ do Documento é diferente do CNPJ do Certificado Digital");
}

// ---- digests

std::string TDFeSSL::CalcHash(const std::string& AString, TSSLDgst Digest, TSSLHashOutput ModoSaida, bool Assina)
{
    // The other overloads end up here, so empty content is refused for strings, streams, lists and
    // files alike.
    if (AString.empty())
        throw EQvxDFeException("Stream vazio");
    const std::string binario = FSSLCryptClass->CalcHash(AString, Digest, Assina);
    // The encoding applies equally to digests and signatures. A 20-byte SHA-1 digest becomes 40
    // hexadecimal digits or 28 Base64 characters.
    switch (ModoSaida) {
    case outHexa: return ParaHexa(binario);
    case outBase64: return Trim(EncodeBase64(binario));
    case outBinary: return binario;
    }
    return binario;
}

std::string TDFeSSL::CalcHash(std::istream* AStream, TSSLDgst Digest, TSSLHashOutput ModoSaida, bool Assina)
{
    return CalcHash(LerStream(AStream), Digest, ModoSaida, Assina);
}

std::string TDFeSSL::CalcHash(const std::vector<std::string>& AStringList, TSSLDgst Digest, TSSLHashOutput ModoSaida,
                              bool Assina)
{
    return CalcHash(TextoDaLista(AStringList), Digest, ModoSaida, Assina);
}

std::string TDFeSSL::CalcHashArquivo(const std::string& NomeArquivo, TSSLDgst Digest, TSSLHashOutput ModoSaida,
                                     bool Assina)
{
    return CalcHash(LerArquivoBinario(NomeArquivo), Digest, ModoSaida, Assina);
}

bool TDFeSSL::ValidarHash(const std::string& AString, TSSLDgst Digest, const std::string& Hash, bool Assinado)
{
    if (AString.empty())
        throw EQvxDFeException("Stream vazio");
    // Hash goes to the back end unchanged, so it must be in the binary form that outBinary
    // produces.
    if (Hash.empty())
        throw EQvxDFeException("Hash vazio");
    return FSSLCryptClass->ValidarHash(AString, Digest, Hash, Assinado);
}

bool TDFeSSL::ValidarHash(std::istream* AStream, TSSLDgst Digest, const std::string& Hash, bool Assinado)
{
    return ValidarHash(LerStream(AStream), Digest, Hash, Assinado);
}

bool TDFeSSL::ValidarHash(const std::vector<std::string>& AStringList, TSSLDgst Digest, const std::string& Hash,
                          bool Assinado)
{
    return ValidarHash(TextoDaLista(AStringList), Digest, Hash, Assinado);
}

std::string TDFeSSL::CalcHMAC(const std::string& BinaryString, const std::string& AKey, TSSLDgst Digest)
{
    // RFC 2104 with the digest's own block size (64 bytes up to SHA-256, 128 for SHA-512).
    const EVP_MD* md = DigestOpenSSL(Digest);
    unsigned char saida[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    if (HMAC(md, AKey.data(), static_cast<int>(AKey.size()), reinterpret_cast<const unsigned char*>(BinaryString.data()),
             BinaryString.size(), saida, &tamanho) == nullptr)
        throw EQvxDFeException("Erro ao calcular o HMAC: " + ErrosOpenSSL());
    // The code is returned as raw bytes, and unlike CalcHash an empty message is accepted.
    return std::string(reinterpret_cast<char*>(saida), tamanho);
}

// ---- XML

std::string TDFeSSL::Assinar(const std::string& ConteudoXML, const std::string& docElement,
                             const std::string& infElement, const std::string& SignatureNode,
                             const std::string& SelectionNamespaces, const std::string& IdSignature,
                             const std::string& IdAttr)
{
    // Taken before signing because the back end may drop or rewrite the declaration, and the
    // caller should get back the one it sent.
    const std::string DeclaracaoXMLAntes = DeclaracaoUTF8(ConteudoXML);

    if (AntesDeAssinar) {
        // The hook works on a copy. If it changes the text, that text is returned as the signed
        // document, bypassing both the back end and the declaration repair below; if not, normal
        // signing goes on.
        std::string copia = ConteudoXML;
        AntesDeAssinar(copia, docElement, infElement, SignatureNode, SelectionNamespaces, IdSignature);
        if (copia != ConteudoXML)
            return copia;
    }

    std::string assinado = XmlSign().Assinar(ConteudoXML, docElement, infElement, SignatureNode, SelectionNamespaces,
                                             IdSignature, IdAttr);
    if (!DeclaracaoXMLAntes.empty()) {
        // Putting the declaration back after signing does not disturb the signature, because XML
        // canonicalisation leaves the declaration out of what is digested.
        if (assinado.rfind("<?xml", 0) != 0) {
            assinado.insert(0, DeclaracaoXMLAntes);
        } else {
            const auto fim = assinado.find("?>");
            if (fim != std::string::npos && assinado.compare(0, fim + 2, DeclaracaoXMLAntes) != 0)
                assinado.replace(0, fim + 2, DeclaracaoXMLAntes);
        }
    }
    return assinado;
}

bool TDFeSSL::Validar(const std::string& ConteudoXML, const std::string& ArqSchema, std::string& MsgErro)
{
    // Cleared before the checks, so an exception does not leave the message of an earlier
    // validation behind.
    MsgErro.clear();
    if (ArqSchema.empty())
        throw EQvxDFeException("Arquivo de Schema não especificado");
    std::error_code erro;
    if (!std::filesystem::is_regular_file(ArqSchema, erro))
        throw EQvxDFeException("Arquivo \r\n" + ArqSchema + "\r\nNão encontrado");
    return XmlSign().Validar(ConteudoXML, ArqSchema, MsgErro);
}

bool TDFeSSL::VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro, const std::string& infElement,
                                  const std::string& SignatureNode, const std::string& SelectionNamespaces,
                                  const std::string& IdSignature, const std::string& IdAttr)
{
    MsgErro.clear();
    return XmlSign().VerificarAssinatura(ConteudoXML, MsgErro, infElement, SignatureNode, SelectionNamespaces,
                                         IdSignature, IdAttr);
}

bool TDFeSSL::VerificarAssinaturaFiscal(const std::string& ConteudoXML, std::string& MsgErro,
                                        const std::string& infElement, TConteudoAssinado& coberto,
                                        const std::string& IdAttr)
{
    MsgErro.clear();
    // Reset up front so that a failed verification cannot leave the caller with content covered by
    // a previous document's signature.
    coberto = TConteudoAssinado();
    return XmlSign().VerificarAssinaturaFiscal(ConteudoXML, MsgErro, infElement, coberto, IdAttr);
}

// ---- HTTPS

TParametrosHTTP TDFeSSL::ParametrosHTTP() const
{
    // A copy of the settings for an HTTP back end, so later changes to the facade do not affect
    // it. It does not load the certificate; Enviar does that beforehand.
    TParametrosHTTP p;
    p.SSLHttpLib = FSSLHttpLib;
    p.SSLType = FSSLType;
    p.TimeOut = FTimeOut;
    p.ProxyHost = FProxyHost;
    p.ProxyPort = FProxyPort;
    p.ProxyUser = FProxyUser;
    p.ProxyPass = FProxyPass;
    p.UseCertificateHTTP = FUseCertificateHTTP;
    // Credencial stays unset when the certificate is not wanted, and is null when it has no
    // private key.
    if (FUseCertificateHTTP && FSSLCryptClass)
        p.Credencial = FSSLCryptClass->CredencialTLS();
    p.ArquivoCA = FArquivoCA;
    return p;
}

std::string TDFeSSL::Enviar(const std::string& ConteudoXML, const std::string& AURL, const std::string& ASoapAction,
                            const std::string& AMimeType)
{
    // Loading comes before the lock or the thread, so a bad password or missing file is reported
    // before anything is sent.
    if (FUseCertificateHTTP)
        CarregarCertificadoSeNecessario();
    const std::string mimeType = AMimeType.empty() ? std::string(MimeTypePadrao) : AMimeType;
    // Cleared here so that doubt left by an earlier threaded send is not reported for this one.
    FEnvioIncerto = false;
    if (!FTimeOutPorThread) {
        // Held for the entire request, so direct sends sharing this mutex run one at a time.
        std::lock_guard trava(*FHttpSend);
        return FSSLHttpClass->Enviar(ConteudoXML, AURL, ASoapAction, mimeType);
    }
    return EnviarPorThread(ConteudoXML, AURL, ASoapAction, mimeType);
}

std::string TDFeSSL::EnviarPorThread(const std::string& ConteudoXML, const std::string& AURL,
                                     const std::string& ASoapAction, const std::string& AMimeType)
{
    // Fixed before the thread starts, so its start-up counts against the time-out. The steady
    // clock ignores changes to the system time, and a negative FTimeOut is treated as 0, which
    // makes the deadline immediate.
    const auto prazo = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(FTimeOut, 0));
    auto envio = TDFeSendThread::Iniciar(this, *FSSLHttpClass, ConteudoXML, AURL, ASoapAction, AMimeType);
    envio->AguardarAte(prazo);
    const std::string resposta = envio->Response();
    const std::string erro = envio->ExceptMessage();
    // Reached when the deadline passed first; the request is told to stop rather than left to run
    // its course.
    if (!envio->Done())
        envio->Abortar();
    envio.reset();  // an unfinished send frees itself when its request ends

    // the thread's own connection is not this one: a failure of it may have come after the
    // request left
    FEnvioIncerto = !erro.empty() || resposta.empty();
    // FEnvioIncerto is set before either exception below, so a caller that catches one can ask
    // PedidoEnviado before deciding to send again.
    if (!erro.empty())
        throw EQvxDFeException("Erro na thread de envio: " + erro);
    // With no error message, an empty response is reported as a time-out, even if the thread
    // finished in time with an empty body.
    if (resposta.empty())
        throw EQvxDFeException("Timeout - Não foi possível obter a resposta do servidor");
    return resposta;
}

}  // namespace qvx
