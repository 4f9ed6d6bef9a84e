#pragma once
// The crypto back end on OpenSSL 3: the certificate from a PKCS#12 file or its bytes (an A1
// certificate) or a public certificate alone, its description, digests, and RSA signatures
// with its private key.

#include <memory>

#include "fiscal/core/ssl/dfe_ssl_crypt_class.h"

namespace qvx {

class TDFeOpenSSL : public TDFeSSLCryptClass {
public:
    explicit TDFeOpenSSL(TDFeSSL& ADFeSSL);
    ~TDFeOpenSSL() override;

    const char* NomeClasse() const override { return "TDFeOpenSSL"; }

    std::string CalcHash(std::string_view dados, TSSLDgst Digest, bool Assina) override;
    bool ValidarHash(std::string_view dados, TSSLDgst Digest, const std::string& Hash, bool Assinado) override;
    void CarregarCertificado() override;
    void DescarregarCertificado() override;
    bool CarregarCertificadoPublico(const std::string& DadosX509Base64) override;
    std::shared_ptr<const TCredencialTLS> CredencialTLS() const override;

private:
    std::string LerDadosPFX();
    void AbrirPFX(const std::string& dados);
    void PreencherDados(X509* certificado, TSSLTipoCertificado tipo);

    // The open certificate; the private key is none for a public certificate.
    std::shared_ptr<TCredencialTLS> FCredencial;
};

}  // namespace qvx
