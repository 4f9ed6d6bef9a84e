#pragma once
// The one signature shape of the fiscal documents, signed and checked without the general
// node-set pipeline: an enveloped signature with one reference "#Id" to an element of the
// same document, inclusive Canonical XML 1.0 without comments for the reference and for
// SignedInfo, SHA-1 or SHA-256 digests, RSA PKCS#1 v1.5. The referenced subtree and SignedInfo
// are canonicalised from the tree where it is plain, else by libxml2's C14N, and OpenSSL signs
// or checks SignedInfo.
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

// Inclusive Canonical XML 1.0 without comments of `raiz` and its descendants less `excluido`,
// written from the tree, for a subtree in the plain shape: elements and attributes without
// prefixes or namespaces of their own, text only, no prefixed declaration or namespaced
// attribute above it. False for any other (with `saida` left to be discarded).
bool CanonizarSimples(const xmlNode* raiz, const xmlNode* excluido, std::string& saida);

// The same subset canonicalised by libxml2, for any subtree.
std::string CanonizarComLibXml2(xmlDoc* doc, const xmlNode* raiz, const xmlNode* excluido);

// The bytes a reference to `raiz` digests (its subset less `excluido`, canonical as above),
// from the tree where it is plain, else by libxml2.
std::string CanonicoDaReferencia(xmlDoc* doc, const xmlNode* raiz, const xmlNode* excluido);

// The shape of `assinatura` when it is the fiscal profile; none for any other, with the part
// that is not in `motivo` (Portuguese, to end a sentence).
std::optional<TPerfilAssinaturaFiscal> LerPerfilAssinaturaFiscal(xmlNode* assinatura, std::string* motivo = nullptr);

// The one signature of the element `documento` over its child `assinado`, chosen by the single
// rule every reader and the verifier follow: exactly one element named Signature anywhere in
// `documento` (any namespace), a child of it in the XML-signature namespace, in the fiscal
// profile, its one reference naming `assinado`'s identifier (`IdAttr`, "Id" when empty).
struct TSelecaoAssinatura {
    std::optional<TPerfilAssinaturaFiscal> perfil;  // set when chosen
    bool ausente = true;                            // no element named Signature at all
    std::size_t quantas = 0;                        // elements named Signature in the element
    xmlNode* assinatura = nullptr;  // the only Signature, in its place and namespace, whatever its shape
    std::string recusa;                             // why none is chosen, a Portuguese sentence
};
TSelecaoAssinatura SelecionarAssinaturaFiscal(xmlNode* documento, xmlNode* assinado, const std::string& IdAttr = {});

// The element whose declared identifier (xmlAddID) is `id`; none when it names none.
xmlNode* ElementoDoIdentificador(xmlDoc* doc, const std::string& id);

// Fills DigestValue and SignatureValue for the referenced element `alvo` with an RSA key.
// Raises EQvxDFeException when libxml2 or OpenSSL fail.
void AssinarPerfilFiscal(xmlDoc* doc, const TPerfilAssinaturaFiscal& perfil, xmlNode* alvo, EVP_PKEY* chavePrivada);

enum class TResultadoVerificacao { Valida, DigestDiverge, AssinaturaDiverge };

// Checks the digest of `alvo` and then SignatureValue with an RSA public key. None when the
// values are not Base64, which the general back end reports in its own words. The bytes whose
// digest was checked go to `canonicoVerificado` once they match.
std::optional<TResultadoVerificacao> VerificarPerfilFiscal(xmlDoc* doc, const TPerfilAssinaturaFiscal& perfil,
                                                           xmlNode* alvo, EVP_PKEY* chavePublica,
                                                           std::string* canonicoVerificado = nullptr);

}  // namespace qvx
