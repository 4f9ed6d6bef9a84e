#pragma once
// The crypto back end's contract: it opens the certificate chosen by the facade's settings,
// describes it, computes digests and signs with its private key. This base class holds the
// certificate data and the store list and refuses what a concrete back end must provide.

#include <memory>
#include <string>
#include <string_view>

#include "fiscal/core/ssl/credencial_tls.h"
#include "fiscal/core/ssl/dados_certificado.h"
#include "fiscal/core/ssl/ssl_types.h"

namespace qvx {

class TDFeSSL;

class TDFeSSLCryptClass {
public:
    explicit TDFeSSLCryptClass(TDFeSSL& ADFeSSL);
    virtual ~TDFeSSLCryptClass();
    TDFeSSLCryptClass(const TDFeSSLCryptClass&) = delete;
    TDFeSSLCryptClass& operator=(const TDFeSSLCryptClass&) = delete;

    virtual const char* NomeClasse() const { return "TDFeSSLCryptClass"; }

    virtual void* GetCertContextWinApi() { return nullptr; }
    virtual std::string GetCertPFXData();
    virtual void Clear();
    // The binary digest of `dados`, or with `Assina` its signature by the certificate's key.
    virtual std::string CalcHash(std::string_view dados, TSSLDgst Digest, bool Assina);
    // `Hash` is the binary digest, or with `Assinado` the signature to check.
    virtual bool ValidarHash(std::string_view dados, TSSLDgst Digest, const std::string& Hash, bool Assinado);
    virtual void CarregarCertificado();
    virtual void DescarregarCertificado();
    virtual std::string SelecionarCertificado();
    virtual void LerCertificadosStore();
    virtual bool CarregarCertificadoPublico(const std::string& DadosX509Base64);
    // The certificate and key for a TLS handshake; none when the back end cannot give them.
    virtual std::shared_ptr<const TCredencialTLS> CredencialTLS() const { return nullptr; }

    bool CertificadoLido() const { return FpCertificadoLido; }
    void CarregarCertificadoSeNecessario();

    std::string CertNumeroSerie();
    TDateTime CertDataVenc();
    std::string CertRazaoSocial();
    std::string CertSubjectName();
    TSSLTipoCertificado CertTipo();
    std::string CertIssuerName();
    std::string CertCertificadora();
    std::string CertCNPJ();

    TDadosCertificado& DadosCertificado() { return FpDadosCertificado; }
    TListaCertificados& ListaCertificados() { return FpListaCertificados; }

protected:
    [[noreturn]] void NaoSuportado(const char* operacao) const;
    void CarregarSeSemDados();

    TDFeSSL& FpDFeSSL;
    bool FpCertificadoLido = false;
    TDadosCertificado FpDadosCertificado;
    TListaCertificados FpListaCertificados;
};

}  // namespace qvx
