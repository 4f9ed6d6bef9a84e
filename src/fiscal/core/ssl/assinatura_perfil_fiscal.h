#pragma once
// The one signature shape of the fiscal documents, signed and checked without the general
// node-set pipeline: an enveloped signature with one reference "#Id" to an element of the
// same document, inclusive Canonical XML 1.0 without comments for the reference and for
// SignedInfo, SHA-1 or SHA-256 digests, RSA PKCS#1 v1.5. The referenced subtree is
// canonicalised by libxml2 straight into the digest, and OpenSSL signs or checks SignedInfo.
// Any other shape is left to the general back end: the reader answers none for it.

#include <optional>
#include <string>

#include <libxml/tree.h>
#include <openssl/evp.h>

namespace qvx {

struct TPerfilAssinaturaFiscal {
    xmlNode* assinatura = nullptr;
    xmlNode* signedInfo = nullptr;
    xmlNode* digestValue = nullptr;
    xmlNode* signatureValue = nullptr;
    const EVP_MD* digestReferencia = nullptr;
    const EVP_MD* digestAssinatura = nullptr;
    // The identifier the reference names (without the "#").
    std::string id;
};

// The shape of `assinatura` when it is the fiscal profile; none for any other.
std::optional<TPerfilAssinaturaFiscal> LerPerfilAssinaturaFiscal(xmlNode* assinatura);

// The element whose declared identifier (xmlAddID) is `id`; none when it names none.
xmlNode* ElementoDoIdentificador(xmlDoc* doc, const std::string& id);

// Fills DigestValue and SignatureValue for the referenced element `alvo` with an RSA key.
// Raises EQvxDFeException when libxml2 or OpenSSL fail.
void AssinarPerfilFiscal(xmlDoc* doc, const TPerfilAssinaturaFiscal& perfil, xmlNode* alvo, EVP_PKEY* chavePrivada);

enum class TResultadoVerificacao { Valida, DigestDiverge, AssinaturaDiverge };

// Checks the digest of `alvo` and then SignatureValue with an RSA public key. None when the
// values are not Base64, which the general back end reports in its own words.
std::optional<TResultadoVerificacao> VerificarPerfilFiscal(xmlDoc* doc, const TPerfilAssinaturaFiscal& perfil,
                                                           xmlNode* alvo, EVP_PKEY* chavePublica);

}  // namespace qvx
