#pragma once
// Whether the certificate that signed a supplier's document is the emitter's own: a
// signature that verifies with a certificate the file carries proves only that whoever made
// the file held that certificate's key, so it counts only when the certificate names the
// emitter and was valid when the document was emitted.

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
// common name, must have the emitter's CNPJ base); kCertificadoForaDaValidade when the
// emission falls outside its validity.
std::string RecusaCertificadoEmitente(const std::vector<std::string>& certificados, const std::string& cnpj_emitente,
                                      std::time_t emissao);

// Whether the signer's certificate (the one of RecusaCertificadoEmitente) descends from one
// of the roots the shop trusts: the certificates (PEM or DER, one or more a file) of the folder
// `pasta_raizes`. A certificate anyone can make names the emitter as well as a genuine one;
// only the chain tells them apart. Checked at the emission moment (UTC), so that a genuine
// certificate expired since still counts. `emissor` names the issuer whatever the outcome
// (its common name, else its whole name), empty when the certificate cannot be read.
struct CadeiaCertificado {
    bool confirmada = false;
    bool sem_raizes = false;  // the folder holds no certificate: nothing to trust
    std::string emissor;
};
CadeiaCertificado VerificaCadeiaCertificado(const std::vector<std::string>& certificados,
                                            const std::string& pasta_raizes, std::time_t emissao);

inline constexpr const char* kCertificadoDeOutro = "o certificado da assinatura não pertence ao emitente";
inline constexpr const char* kCertificadoForaDaValidade = "o certificado não era válido na data de emissão";

}  // namespace qvx::backoffice
