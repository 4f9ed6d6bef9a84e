#pragma once
// Whether the certificate that signed a supplier's document is the emitter's own: a
// signature that verifies with a certificate the file carries proves only that whoever made
// the file held that certificate's key, so it counts only when the certificate names the
// emitter, is one made for signing documents and was valid when the document was emitted.

#include <ctime>
#include <string>
#include <vector>

namespace qvx::backoffice {

// The certificates of the signature that signs the document (its X509Certificate elements,
// taken from the parsed document: PartesNFe::certificados), of which there must be exactly
// one, checked against the emitter's CNPJ (or CPF) and the emission moment (UTC). Answers the reason the
// signature does not count for the emitter, empty when it does:
// kCertificadoDeOutro when the certificate names no one or someone else (the CNPJ of its
// ICP-Brasil identification in the subject's alternative name, or after the ":" of its
// common name, must have the emitter's CNPJ base); kCertificadoDeAutoridade,
// kCertificadoDeServidor or kCertificadoSemUsoDeAssinatura when it is an authority's, a TLS
// server's, or one whose key usage does not sign; kCertificadoForaDaValidade when the emission
// falls outside its validity.
std::string RecusaCertificadoEmitente(const std::vector<std::string>& certificados, const std::string& cnpj_emitente,
                                      std::time_t emissao);

// Whether the signer's certificate (the one of RecusaCertificadoEmitente) descends from one
// of the roots the shop trusts, through the intermediate authorities installed beside them:
// the certificates of the folder `pasta_raizes`, each file PEM (any number of blocks, a broken
// one passed over), DER, or a PKCS#7 bundle (.p7b, PEM or DER). Only a self-signed root is
// trusted as the end of a chain; an intermediate in the folder serves only to reach one. A
// certificate anyone can make names the emitter as well as a genuine one; only the chain
// tells them apart. Checked at the emission moment (UTC), so that a genuine certificate
// expired since still counts. `emissor` names the issuer whatever the outcome (its common
// name, else its whole name), empty when the certificate cannot be read; `falha` says why the
// chain was not confirmed, one text per kind of failure (a Portuguese clause naming the
// authority missing, expired, not a CA...), empty when it was.
struct CadeiaCertificado {
    bool confirmada = false;
    bool sem_raizes = false;  // the folder holds no certificate: nothing to trust
    std::string emissor;
    std::string falha;
};
CadeiaCertificado VerificaCadeiaCertificado(const std::vector<std::string>& certificados,
                                            const std::string& pasta_raizes, std::time_t emissao);

inline constexpr const char* kCertificadoDeOutro = "o certificado da assinatura não pertence ao emitente";
inline constexpr const char* kCertificadoForaDaValidade = "o certificado não era válido na data de emissão";
inline constexpr const char* kCertificadoDeAutoridade =
    "o certificado da assinatura é de uma autoridade certificadora, não de quem assina documentos";
inline constexpr const char* kCertificadoDeServidor =
    "o certificado da assinatura é de um servidor (TLS), não de quem assina documentos";
inline constexpr const char* kCertificadoSemUsoDeAssinatura =
    "o certificado da assinatura não serve para assinar documentos: o uso da sua chave não inclui a assinatura digital";

}  // namespace qvx::backoffice
