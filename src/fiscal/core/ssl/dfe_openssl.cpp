/*
 * Opens a certificate, keeps it in FCredencial and uses it to sign and verify. CarregarCertificado
 * takes bytes from LerDadosPFX, has AbrirPFX decode them into a new TCredencialTLS, and
 * PreencherDados copies the readable details into FpDadosCertificado. CalcHash and ValidarHash ask
 * for the certificate when a signature is involved, while plain digests need none. A public
 * certificate fills the same state without a private key, so it can verify but not sign.
 */
#include "fiscal/core/ssl/dfe_openssl.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>

#include <ctime>
#include <filesystem>

#include "fiscal/core/ssl/dfe_ssl.h"
#include "fiscal/core/ssl/ssl_util.h"

namespace qvx {

namespace {

struct LiberaPKCS12 {
    void operator()(PKCS12* p) const { PKCS12_free(p); }
};
struct LiberaBIO {
    void operator()(BIO* b) const { BIO_free(b); }
};
using BIOPtr = std::unique_ptr<BIO, LiberaBIO>;

// The clear password for the moment the certificate is opened; wiped afterwards.
class SenhaEmUso {
public:
    explicit SenhaEmUso(std::string senha) : senha_(std::move(senha)) {}
    // OPENSSL_cleanse is used because a plain memset on a buffer about to die may be optimised
    // away.
    ~SenhaEmUso() { OPENSSL_cleanse(senha_.data(), senha_.size()); }
    const char* c_str() const { return senha_.c_str(); }

private:
    std::string senha_;
};

// "CN=..., OU=..., O=..., C=BR": the components most specific first, as certificate viewers show them.
std::string TextoDoNome(const X509_NAME* nome)
{
    BIOPtr bio(BIO_new(BIO_s_mem()));
    // The flags put ", " between components, reverse their stored order, use short names such as
    // CN, and convert values to UTF-8. Control characters are escaped, but accented letters stay
    // readable.
    const unsigned long formato =
        XN_FLAG_SEP_CPLUS_SPC | XN_FLAG_DN_REV | XN_FLAG_FN_SN | ASN1_STRFLGS_UTF8_CONVERT | ASN1_STRFLGS_ESC_CTRL;
    X509_NAME_print_ex(bio.get(), nome, 0, formato);
    char* dados = nullptr;
    // The pointer refers to the BIO's own buffer, which has no terminating zero; the text is
    // copied by length before the BIO is freed.
    const long tamanho = BIO_get_mem_data(bio.get(), &dados);
    return std::string(dados, static_cast<std::size_t>(tamanho));
}

std::string NumeroSerieDe(X509* certificado)
{
    // Serial numbers can be far wider than a machine integer, hence the BIGNUM. The hexadecimal
    // text is upper case in whole bytes: 2571 gives "0A0B", not "A0B".
    BIGNUM* bn = ASN1_INTEGER_to_BN(X509_get0_serialNumber(certificado), nullptr);
    if (bn == nullptr)
        return {};
    char* hexa = BN_bn2hex(bn);
    std::string r = hexa ? hexa : "";
    OPENSSL_free(hexa);
    BN_free(bn);
    return r;
}

TDateTime DataLocalDe(const ASN1_TIME* tempo)
{
    std::tm utc{};
    if (ASN1_TIME_to_tm(tempo, &utc) != 1)
        return DataHoraOrigem;
    // The certificate's time is UTC, so timegm is needed; mktime would read it as local time and
    // shift it. At UTC-3, an expiry of 02:30 on 10 March becomes 23:30 on 9 March.
    const std::time_t instante = timegm(&utc);
    std::tm local{};
    localtime_r(&instante, &local);
    using namespace std::chrono;
    // tm counts years from 1900 and months from 0: 125 and 2 make March 2025.
    const local_days dia{year{local.tm_year + 1900} / month{static_cast<unsigned>(local.tm_mon + 1)} /
                         day{static_cast<unsigned>(local.tm_mday)}};
    return TDateTime{TDateTime::Ponto{dia + hours{local.tm_hour} + minutes{local.tm_min} + seconds{local.tm_sec}}};
}

std::string DERDe(X509* certificado)
{
    // Starting from null makes i2d_X509 allocate the buffer itself, which is why OPENSSL_free
    // releases it below.
    unsigned char* der = nullptr;
    const int tamanho = i2d_X509(certificado, &der);
    if (tamanho <= 0)
        return {};
    std::string r(reinterpret_cast<char*>(der), static_cast<std::size_t>(tamanho));
    OPENSSL_free(der);
    return r;
}

}  // namespace

TDFeOpenSSL::TDFeOpenSSL(TDFeSSL& ADFeSSL) : TDFeSSLCryptClass(ADFeSSL) { GarantirProvedoresOpenSSL(); }

TDFeOpenSSL::~TDFeOpenSSL() = default;

// Bytes already held win over the file path, so the file is read only when there are none. A
// serial number alone cannot locate a certificate here and only selects a more precise error.
std::string TDFeOpenSSL::LerDadosPFX()
{
    std::string dados = GetCertPFXData();
    if (!dados.empty())
        return dados;
    const std::string& arquivo = FpDFeSSL.ArquivoPFX();
    if (!arquivo.empty()) {
        std::error_code erro;
        if (!std::filesystem::is_regular_file(arquivo, erro))
            throw EQvxDFeException("Arquivo do certificado digital não encontrado: " + arquivo);
        dados = LerArquivoBinario(arquivo);
        // The bytes go back by a call separate from SetDadosPFX, which can unload the certificate
        // as a change of source.
        FpDFeSSL.GuardarDadosPFXLidos(dados);
        return dados;
    }
    if (!FpDFeSSL.NumeroSerie().empty())
        throw EQvxDFeException("Certificado de número de série " + FpDFeSSL.NumeroSerie() +
                               ": o repositório de certificados do Windows não existe neste sistema. Informe o "
                               "arquivo PFX do certificado.");
    throw EQvxDFeException("Certificado digital não informado: informe o arquivo PFX do certificado.");
}

void TDFeOpenSSL::CarregarCertificado()
{
    // Unloading first means a failed opening leaves no certificate, rather than the previous one
    // under new settings.
    DescarregarCertificado();
    AbrirPFX(LerDadosPFX());
    TDFeSSLCryptClass::CarregarCertificado();
}

void TDFeOpenSSL::AbrirPFX(const std::string& dados)
{
    // Errors left in the thread's queue by earlier calls would otherwise appear in the message
    // built after PKCS12_parse.
    ERR_clear_error();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(dados.data());
    std::unique_ptr<PKCS12, LiberaPKCS12> pkcs12(d2i_PKCS12(nullptr, &p, static_cast<long>(dados.size())));
    if (!pkcs12) {
        ERR_clear_error();
        throw EQvxDFeException("Erro ao ler o certificado digital: o conteúdo não é um arquivo PFX (PKCS#12) válido.");
    }

    const SenhaEmUso senha(FpDFeSSL.GetSenha());
    // Checking the MAC first gives a wrong password its own message. A file without a MAC skips
    // this and relies on PKCS12_parse. The -1 makes OpenSSL measure the password as a
    // zero-terminated string.
    if (PKCS12_mac_present(pkcs12.get()) && PKCS12_verify_mac(pkcs12.get(), senha.c_str(), -1) != 1) {
        ERR_clear_error();
        throw EQvxDFeException("Erro ao ler o certificado digital: senha inválida.");
    }

    EVP_PKEY* chave = nullptr;
    X509* certificado = nullptr;
    STACK_OF(X509)* cadeia = nullptr;
    if (PKCS12_parse(pkcs12.get(), senha.c_str(), &chave, &certificado, &cadeia) != 1)
        throw EQvxDFeException("Erro ao ler o certificado digital: " + ErrosOpenSSL());
    auto credencial = std::make_shared<TCredencialTLS>();
    // Ownership passes to the credential before the checks, so the throws below free whatever was
    // parsed. PKCS12_parse can succeed and still leave the key or the certificate null.
    credencial->chavePrivada.reset(chave);
    credencial->certificado.reset(certificado);
    credencial->cadeia.reset(cadeia);
    if (!credencial->certificado)
        throw EQvxDFeException("Erro ao ler o certificado digital: o arquivo PFX não contém um certificado.");
    if (!credencial->chavePrivada)
        throw EQvxDFeExceptionNoPrivateKey("O arquivo PFX não contém a chave privada do certificado.");

    // Published only once both certificate and key are present.
    FCredencial = std::move(credencial);
    PreencherDados(FCredencial->certificado.get(), tpcA1);
}

// Tries Base64 of the DER form first, then PEM. Unreadable data throws, so the only value returned
// is true.
bool TDFeOpenSSL::CarregarCertificadoPublico(const std::string& DadosX509Base64)
{
    DescarregarCertificado();
    std::string der;
    X509* certificado = nullptr;
    if (DecodeBase64(DadosX509Base64, der)) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
        certificado = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
    }
    if (certificado == nullptr) {
        // also a PEM text
        BIOPtr bio(BIO_new_mem_buf(DadosX509Base64.data(), static_cast<int>(DadosX509Base64.size())));
        certificado = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr);
    }
    // A failed first attempt is normal for PEM input, so its errors are dropped.
    ERR_clear_error();
    if (certificado == nullptr)
        throw EQvxDFeException("Certificado público inválido: os dados não são um certificado X509 em Base64.");
    FCredencial = std::make_shared<TCredencialTLS>();
    FCredencial->certificado.reset(certificado);
    PreencherDados(certificado, tpcDesconhecido);
    TDFeSSLCryptClass::CarregarCertificado();
    return true;
}

void TDFeOpenSSL::DescarregarCertificado()
{
    FCredencial.reset();
    TDFeSSLCryptClass::DescarregarCertificado();
}

void TDFeOpenSSL::PreencherDados(X509* certificado, TSSLTipoCertificado tipo)
{
    // Cleared first so that no detail of an earlier certificate remains.
    FpDadosCertificado.Clear();
    FpDadosCertificado.SetNumeroSerie(NumeroSerieDe(certificado));
    FpDadosCertificado.SetSubjectName(TextoDoNome(X509_get_subject_name(certificado)));
    FpDadosCertificado.SetIssuerName(TextoDoNome(X509_get_issuer_name(certificado)));
    FpDadosCertificado.SetDataVenc(DataLocalDe(X509_get0_notAfter(certificado)));
    FpDadosCertificado.SetTipo(tipo);
    const std::string der = DERDe(certificado);
    FpDadosCertificado.SetDERBase64(EncodeBase64(der));
    unsigned char sha1[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    // The thumbprint is the SHA-1 of the whole DER encoding: 20 bytes, shown as 40 hexadecimal
    // digits.
    EVP_Digest(der.data(), der.size(), sha1, &tamanho, EVP_sha1(), nullptr);
    FpDadosCertificado.SetThumbPrint(ParaHexa(std::string_view(reinterpret_cast<char*>(sha1), tamanho)));
}

std::shared_ptr<const TCredencialTLS> TDFeOpenSSL::CredencialTLS() const
{
    // TLS client authentication needs the private key, so a public certificate yields null, just
    // like no certificate.
    if (!FCredencial || !FCredencial->chavePrivada)
        return nullptr;
    return FCredencial;
}

// Returns raw bytes in both modes, for example 32 for a SHA-256 digest; TDFeSSL::CalcHash does the
// text encoding.
std::string TDFeOpenSSL::CalcHash(std::string_view dados, TSSLDgst Digest, bool Assina)
{
    const EVP_MD* md = DigestOpenSSL(Digest);
    if (!Assina) {
        unsigned char saida[EVP_MAX_MD_SIZE];
        unsigned int tamanho = 0;
        if (EVP_Digest(dados.data(), dados.size(), saida, &tamanho, md, nullptr) != 1)
            throw EQvxDFeException(std::string("Erro ao calcular o digest ") + NomeDigest(Digest) + ": " + ErrosOpenSSL());
        return std::string(reinterpret_cast<char*>(saida), tamanho);
    }

    CarregarCertificadoSeNecessario();
    if (!FCredencial || !FCredencial->chavePrivada)
        throw EQvxDFeExceptionNoPrivateKey("Certificado sem chave privada: não é possível assinar.");
    return AssinarComChave(FCredencial->chavePrivada.get(), md, dados);
}

bool TDFeOpenSSL::ValidarHash(std::string_view dados, TSSLDgst Digest, const std::string& Hash, bool Assinado)
{
    // The comparison is on raw bytes, so a hexadecimal or Base64 Hash does not match.
    if (!Assinado)
        return CalcHash(dados, Digest, false) == Hash;

    const EVP_MD* md = DigestOpenSSL(Digest);
    CarregarCertificadoSeNecessario();
    if (!FCredencial)
        throw EQvxDFeException("Certificado digital não carregado.");
    // Only the public key is needed, so this also works after CarregarCertificadoPublico. The key
    // is borrowed from the certificate and must not be freed.
    return ConfereAssinatura(X509_get0_pubkey(FCredencial->certificado.get()), md, Hash, dados);
}

}  // namespace qvx
