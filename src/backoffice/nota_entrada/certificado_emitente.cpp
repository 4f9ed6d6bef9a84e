/*
 * Judges the certificate that signed an invoice in two independent steps, both against the
 * invoice's emission date rather than today's. RecusaCertificadoEmitente asks whether the
 * certificate names the issuer and is of a kind that signs documents; VerificaCadeiaCertificado
 * asks whether its chain ends at an authority installed in a folder. Each takes the certificates
 * as base64 text, works with exactly one, and decodes it for itself, so neither depends on the
 * other having run. Refusals come back as texts for the user, and the helpers before them read
 * names, identification numbers, certificate files and OpenSSL's error codes to choose the right
 * one.
 */
#include "backoffice/nota_entrada/certificado_emitente.h"

#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <vector>

#include "fiscal/core/texto_util.h"

namespace qvx::backoffice {
namespace {

// ICP-Brasil identifications in the subject's alternative name.
constexpr const char* kOidCnpjPessoaJuridica = "2.16.76.1.3.3";  // the company's CNPJ
constexpr const char* kOidDadosPessoaFisica = "2.16.76.1.3.1";   // birth date (8), CPF (11), ...

// Deleter for unique_ptr, as are the other Libera types: the functions here leave early in many
// places, and the OpenSSL object has to be released on each of those paths.
struct LiberaX509 {
    void operator()(X509* x) const { X509_free(x); }
};

// Turns base64 text holding one DER certificate into an X509, or null when the text is empty, is
// not base64 or does not parse.
std::unique_ptr<X509, LiberaX509> decodifica(const std::string& base64)
{
    // Base64 in XML may be broken into lines. The breaks go first, because EVP_DecodeBlock refuses
    // them inside the text and the multiple-of-four test below counts characters.
    std::string limpo;
    for (char c : base64)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            limpo += c;
    if (limpo.empty() || limpo.size() % 4 != 0)
        return nullptr;
    // Four characters become three bytes: 1600 characters need 1200, plus one spare.
    std::vector<unsigned char> der(limpo.size() / 4 * 3 + 1);
    const int n = EVP_DecodeBlock(der.data(), reinterpret_cast<const unsigned char*>(limpo.data()),
                                  static_cast<int>(limpo.size()));
    if (n <= 0)
        return nullptr;
    // EVP_DecodeBlock counts "=" padding as zero bytes, so n can be up to two more than the real
    // length. That does no harm: d2i_X509 takes the length from the DER itself and leaves the rest
    // unread. It also advances the pointer it gets, hence the separate p.
    const unsigned char* p = der.data();
    return std::unique_ptr<X509, LiberaX509>(d2i_X509(nullptr, &p, n));
}

// Copies by length, since an ASN.1 string may hold zero bytes and need not end in one. The bytes
// are taken as they are, without converting the character set.
std::string textoAsn1(const ASN1_STRING* s)
{
    if (s == nullptr)
        return {};
    return std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)),
                       static_cast<std::size_t>(ASN1_STRING_length(s)));
}

// The values of the ICP-Brasil otherName `oid` in the subject's alternative name.
std::vector<std::string> outrosNomes(X509* x, const char* oid)
{
    std::vector<std::string> valores;
    // Null when the certificate has no alternative name, which is an ordinary case and gives an
    // empty list.
    auto* nomes = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(x, NID_subject_alt_name, nullptr, nullptr));
    if (nomes == nullptr)
        return valores;
    for (int i = 0; i < sk_GENERAL_NAME_num(nomes); ++i) {
        const GENERAL_NAME* g = sk_GENERAL_NAME_value(nomes, i);
        // `d` is a union, so the type has to be tested before otherName is read.
        if (g->type != GEN_OTHERNAME || g->d.otherName == nullptr)
            continue;
        char texto[80] = {};
        // The last argument, 1, forces the dotted number even for an identifier OpenSSL knows by
        // name; the comparison with `oid` depends on that.
        OBJ_obj2txt(texto, sizeof texto, g->d.otherName->type_id, 1);
        const ASN1_TYPE* v = g->d.otherName->value;
        if (std::string(texto) != oid || v == nullptr)
            continue;
        // The value may be encoded as any of several string types. These share the asn1_string
        // member of the union; a value of another type is skipped.
        switch (v->type) {
        case V_ASN1_OCTET_STRING:
        case V_ASN1_UTF8STRING:
        case V_ASN1_PRINTABLESTRING:
        case V_ASN1_IA5STRING:
        case V_ASN1_VISIBLESTRING: valores.push_back(textoAsn1(v->value.asn1_string)); break;
        default: break;
        }
    }
    // Frees the list with its entries, so the values had to be copied into strings before this
    // point.
    GENERAL_NAMES_free(nomes);
    return valores;
}

// The text of a name entry in UTF-8.
std::string textoDaEntrada(const X509_NAME* nome, int nid)
{
    // Searching from -1 finds the first entry of the kind; later ones of the same kind are
    // ignored.
    const int k = X509_NAME_get_index_by_NID(nome, nid, -1);
    if (k < 0)
        return {};
    unsigned char* utf8 = nullptr;
    // OpenSSL allocates the buffer and the caller frees it. A negative result means nothing was
    // allocated.
    const int n = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(nome, k)));
    if (n < 0)
        return {};
    std::string texto(reinterpret_cast<const char*>(utf8), static_cast<std::size_t>(n));
    OPENSSL_free(utf8);
    return texto;
}

// The digits after the last ":" of the subject's common name ("RAZÃO SOCIAL:12345678000199").
std::string documentoDoNomeComum(X509* x)
{
    const std::string cn = textoDaEntrada(X509_get_subject_name(x), NID_commonName);
    const auto doisPontos = cn.rfind(':');
    return doisPontos == std::string::npos ? std::string() : OnlyNumber(cn.substr(doisPontos + 1));
}

// Expects `emitente` as 14 digits (CNPJ) or 11 (CPF), which the caller checks first. Gathers the
// numbers from the alternative name and the common name; one match among them is enough. A company
// matches by root: 12345678000199 accepts a certificate of 12345678000270, both starting with
// 12345678.
bool pertenceAoEmitente(X509* x, const std::string& emitente)
{
    std::vector<std::string> documentos;
    if (emitente.size() == 14) {
        for (const std::string& v : outrosNomes(x, kOidCnpjPessoaJuridica))
            documentos.push_back(OnlyNumber(v));
    } else {
        // The CPF takes positions 8 to 18, after the eight of the birth date, so a value needs at
        // least 8 + 11 = 19 characters to hold it whole.
        for (const std::string& v : outrosNomes(x, kOidDadosPessoaFisica))
            if (v.size() >= 19)
                documentos.push_back(OnlyNumber(v.substr(8, 11)));
    }
    // Empty when the common name has no colon; an empty number fails both length tests below.
    documentos.push_back(documentoDoNomeComum(x));
    for (const std::string& d : documentos) {
        // a company's branches share the first eight digits; a person's CPF is whole
        if (emitente.size() == 14 && d.size() == 14 && d.compare(0, 8, emitente, 0, 8) == 0)
            return true;
        if (emitente.size() == 11 && d == emitente)
            return true;
    }
    return false;
}

struct LiberaStore {
    void operator()(X509_STORE* s) const { X509_STORE_free(s); }
};
struct LiberaStoreCtx {
    void operator()(X509_STORE_CTX* c) const { X509_STORE_CTX_free(c); }
};
struct LiberaBio {
    void operator()(BIO* b) const { BIO_free(b); }
};

// Prefers the issuer's common name and falls back to its whole name in RFC 2253 form. Clearing
// ASN1_STRFLGS_ESC_MSB keeps accented letters as they are instead of as backslash codes.
std::string nomeDoEmissor(X509* x)
{
    const X509_NAME* emissor = X509_get_issuer_name(x);
    if (std::string cn = textoDaEntrada(emissor, NID_commonName); !cn.empty())
        return cn;
    std::unique_ptr<BIO, LiberaBio> bio(BIO_new(BIO_s_mem()));
    if (!bio || X509_NAME_print_ex(bio.get(), emissor, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB) < 0)
        return {};
    char* dados = nullptr;
    // `dados` points into the BIO's own memory, so the text is copied before `bio` is released.
    const long n = BIO_get_mem_data(bio.get(), &dados);
    return n > 0 ? std::string(dados, static_cast<std::size_t>(n)) : std::string();
}

using X509Ptr = std::unique_ptr<X509, LiberaX509>;

struct LiberaPkcs7 {
    void operator()(PKCS7* p) const { PKCS7_free(p); }
};

// The certificates of a PKCS#7 bundle (a .p7b: signed data holding certificates only).
void certificadosDoPkcs7(PKCS7* p7, std::vector<X509Ptr>& saida)
{
    // `d` is a union: `sign` has meaning only once the type is known to be signed data.
    if (p7 == nullptr || !PKCS7_type_is_signed(p7) || p7->d.sign == nullptr)
        return;
    STACK_OF(X509)* pilha = p7->d.sign->cert;
    // The bundle owns its certificates and is freed by the caller right after. The extra reference
    // keeps each one alive in `saida`. A bundle without a list counts as -1 and skips the loop.
    for (int i = 0; i < sk_X509_num(pilha); ++i)
        if (X509* x = sk_X509_value(pilha, i); x != nullptr && X509_up_ref(x) == 1)
            saida.emplace_back(x);
}

// Every certificate of one file: each PEM block of a certificate or a PKCS#7 bundle read by
// itself, so that one broken block (a line lost in a copy) costs that block only; else the
// whole file as one DER certificate or one DER bundle. A file of anything else adds none, so a
// stray file in the folder trusts nothing.
std::vector<X509Ptr> certificadosDoArquivo(const std::filesystem::path& arquivo)
{
    std::ifstream entrada(arquivo, std::ios::binary);
    // A file that cannot be opened reads as empty and so yields no certificates.
    const std::string bytes((std::istreambuf_iterator<char>(entrada)), std::istreambuf_iterator<char>());
    std::vector<X509Ptr> lidos;
    static const std::string kInicio = "-----BEGIN ";
    bool temBlocos = false;
    for (std::size_t de = bytes.find(kInicio); de != std::string::npos; de = bytes.find(kInicio, de + 1)) {
        const std::size_t fimRotulo = bytes.find("-----", de + kInicio.size());
        if (fimRotulo == std::string::npos)
            break;
        // For "-----BEGIN CERTIFICATE-----" the label is CERTIFICATE, and the block runs to the
        // matching "-----END CERTIFICATE-----".
        const std::string rotulo = bytes.substr(de + kInicio.size(), fimRotulo - de - kInicio.size());
        const std::string fim = "-----END " + rotulo + "-----";
        const std::size_t ate = bytes.find(fim, fimRotulo);
        if (ate == std::string::npos)
            break;
        // Set for a complete block of whatever label, so a PEM file holding something else, such
        // as a key, is not tried as DER afterwards.
        temBlocos = true;
        const std::string bloco = bytes.substr(de, ate + fim.size() - de) + "\n";
        // The BIO reads straight from `bloco` without copying it, so `bloco` has to outlive it.
        std::unique_ptr<BIO, LiberaBio> bio(BIO_new_mem_buf(bloco.data(), static_cast<int>(bloco.size())));
        if (!bio)
            continue;
        if (rotulo == "CERTIFICATE" || rotulo == "X509 CERTIFICATE") {
            if (X509* x = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr))
                lidos.emplace_back(x);
        } else if (rotulo == "PKCS7") {
            std::unique_ptr<PKCS7, LiberaPkcs7> p7(PEM_read_bio_PKCS7(bio.get(), nullptr, nullptr, nullptr));
            certificadosDoPkcs7(p7.get(), lidos);
        }
    }
    if (!temBlocos && !bytes.empty()) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
        if (X509* x = d2i_X509(nullptr, &p, static_cast<long>(bytes.size()))) {
            lidos.emplace_back(x);
        } else {
            // d2i functions may move the pointer they are given, so the second attempt starts
            // again from the first byte.
            p = reinterpret_cast<const unsigned char*>(bytes.data());
            std::unique_ptr<PKCS7, LiberaPkcs7> p7(d2i_PKCS7(nullptr, &p, static_cast<long>(bytes.size())));
            certificadosDoPkcs7(p7.get(), lidos);
        }
    }
    return lidos;
}

// A certificate's own name: its common name, else its whole name.
std::string nomeDoTitular(X509* x)
{
    const X509_NAME* titular = X509_get_subject_name(x);
    if (std::string cn = textoDaEntrada(titular, NID_commonName); !cn.empty())
        return cn;
    std::unique_ptr<BIO, LiberaBio> bio(BIO_new(BIO_s_mem()));
    if (!bio || X509_NAME_print_ex(bio.get(), titular, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB) < 0)
        return {};
    char* dados = nullptr;
    const long n = BIO_get_mem_data(bio.get(), &dados);
    return n > 0 ? std::string(dados, static_cast<std::size_t>(n)) : std::string();
}

bool validoEm(X509* x, std::time_t momento)
{
    // X509_cmp_time gives -1 when the certificate's time is before or equal to `momento`, 1 when
    // it is after and 0 on error. The first second of the validity therefore counts as valid, the
    // exact notAfter does not, and an unreadable date makes the result false.
    return X509_cmp_time(X509_get0_notBefore(x), &momento) == -1 && X509_cmp_time(X509_get0_notAfter(x), &momento) == 1;
}

bool eAutoridade(X509* x)
{
    // UINT32_MAX means the certificate has no key usage extension and so no restriction; the CA
    // flag alone then decides.
    const uint32_t uso = X509_get_key_usage(x);
    return (X509_get_extension_flags(x) & EXFLAG_CA) != 0 && (uso == UINT32_MAX || (uso & KU_KEY_CERT_SIGN) != 0);
}

std::string entreAspas(const std::string& nome)
{
    return "\"" + nome + "\"";
}

// Why the chain of `x` stopped at `emFalta`, the certificate whose issuer was not found: an
// installed certificate of that issuer's name that could not serve (expired, not an
// authority, another key) is told as such, else the authority is missing.
std::string emissorQueNaoServe(X509* emFalta, bool eOAssinante, const std::vector<X509Ptr>& instalados,
                               std::time_t emissao)
{
    const std::string emissor = nomeDoEmissor(emFalta);
    const std::string quem = eOAssinante ? std::string("o certificado da assinatura") : "a autoridade " + entreAspas(nomeDoTitular(emFalta));
    // Looks for a concrete defect first: wrong role, then wrong date. Several installed
    // certificates can carry the same name, and the first one with a defect gives the reason.
    for (const X509Ptr& c : instalados) {
        if (X509_NAME_cmp(X509_get_subject_name(c.get()), X509_get_issuer_name(emFalta)) != 0)
            continue;
        if (!eAutoridade(c.get()))
            return "o certificado " + entreAspas(emissor) +
                   " instalado neste terminal não é de uma autoridade certificadora e não pode ter emitido " + quem;
        if (!validoEm(c.get(), emissao))
            return "a autoridade certificadora " + entreAspas(emissor) +
                   " instalada neste terminal não era válida na data de emissão da nota";
    }
    // Reached when no installed certificate of that name failed on role or date, which leaves the
    // key as the explanation.
    for (const X509Ptr& c : instalados)
        if (X509_NAME_cmp(X509_get_subject_name(c.get()), X509_get_issuer_name(emFalta)) == 0)
            return "a autoridade certificadora " + entreAspas(emissor) + " instalada neste terminal não é a que emitiu " +
                   quem + " (a assinatura do certificado não confere com a chave dela)";
    if (eOAssinante)
        return "a autoridade certificadora " + entreAspas(emissor) +
               ", que emitiu o certificado da assinatura, não está instalada neste terminal (as autoridades "
               "intermediárias vão na pasta das confiáveis, ao lado das raízes)";
    return "a autoridade certificadora " + entreAspas(emissor) + ", que emitiu " + quem +
           ", não está instalada neste terminal";
}

// The reason, one text per kind, that the verification of the chain failed with `erro` at
// the certificate `atual` of depth `profundidade`.
std::string falhaDaCadeia(int erro, int profundidade, X509* atual, X509* emissor, const std::vector<X509Ptr>& instalados,
                          std::time_t emissao)
{
    // Depth 0 is the signing certificate, 1 its issuer, and so on towards the root.
    const bool assinante = profundidade == 0;
    const std::string nome = atual ? entreAspas(nomeDoTitular(atual)) : std::string("\"?\"");
    switch (erro) {
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        return "o certificado da assinatura foi emitido por ele mesmo (autoassinado), não por uma autoridade "
               "certificadora confiável instalada neste terminal";
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        return "a autoridade raiz " + nome + " da cadeia do certificado não está entre as confiáveis instaladas neste "
               "terminal";
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        if (atual)
            return emissorQueNaoServe(atual, assinante, instalados, emissao);
        break;
    // For the signer this is the same text RecusaCertificadoEmitente gives, so the user reads one
    // message for one problem; for an authority the text names which one.
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
        if (assinante)
            return kCertificadoForaDaValidade;
        return "a autoridade certificadora " + nome + " instalada neste terminal não era válida na data de emissão da nota";
    case X509_V_ERR_INVALID_CA:
    case X509_V_ERR_KEYUSAGE_NO_CERTSIGN:
        return "o certificado " + nome + " instalado neste terminal não é de uma autoridade certificadora e não pode ter "
               "emitido " + (profundidade == 1 ? std::string("o certificado da assinatura") : std::string("a cadeia"));
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
        return "a assinatura do certificado " + nome + " não confere com a autoridade " +
               (emissor ? entreAspas(nomeDoTitular(emissor)) : std::string("que o emitiu"));
    case X509_V_ERR_PATH_LENGTH_EXCEEDED:
        return "a cadeia do certificado da assinatura tem mais autoridades intermediárias do que as autoridades dela "
               "permitem";
    default: break;
    }
    // Errors without a text of their own keep OpenSSL's description, so the cause is not lost.
    return "o certificado da assinatura não pôde ser conferido com as autoridades certificadoras instaladas neste "
           "terminal (" + std::string(X509_verify_cert_error_string(erro)) + ")";
}

}  // namespace

// Each path that does not confirm the chain fills `falha`. `emissor` is filled as soon as the
// certificate is read, so it is available even when no authority is installed.
CadeiaCertificado VerificaCadeiaCertificado(const std::vector<std::string>& certificados,
                                            const std::string& pasta_raizes, std::time_t emissao)
{
    CadeiaCertificado cadeia;
    const auto x = certificados.size() == 1 ? decodifica(certificados.front()) : nullptr;
    if (!x) {
        cadeia.falha = "o certificado da assinatura não pôde ser lido";
        return cadeia;
    }
    cadeia.emissor = nomeDoEmissor(x.get());
    std::unique_ptr<X509_STORE, LiberaStore> store(X509_STORE_new());
    if (!store) {
        cadeia.falha = "as autoridades certificadoras instaladas neste terminal não puderam ser carregadas";
        return cadeia;
    }
    std::vector<X509Ptr> instalados;
    // With an error_code, a folder that cannot be opened yields no entries instead of an
    // exception, and the case ends as sem_raizes below. Subfolders are not entered.
    std::error_code erro;
    if (!pasta_raizes.empty())
        for (const auto& entrada : std::filesystem::directory_iterator(pasta_raizes, erro))
            if (entrada.is_regular_file(erro))
                for (X509Ptr& c : certificadosDoArquivo(entrada.path()))
                    instalados.push_back(std::move(c));
    // Every certificate goes into the store; only a self-signed one ends a chain there, so an
    // intermediate authority installed beside the roots serves only to reach one of them.
    std::size_t aceitos = 0;
    // The store takes its own reference to each certificate, so `instalados` stays usable for
    // explaining a failure later.
    for (const X509Ptr& c : instalados)
        aceitos += X509_STORE_add_cert(store.get(), c.get()) == 1 ? 1 : 0;
    // Kept apart from a failed chain: here nothing was compared, because there was nothing to
    // compare with.
    cadeia.sem_raizes = aceitos == 0;
    if (cadeia.sem_raizes) {
        cadeia.falha = "não há autoridades certificadoras confiáveis instaladas neste terminal para conferir o certificado "
                       "da assinatura";
        return cadeia;
    }
    // The context refers to the store and the certificate without copying them. Being declared
    // last, it is released first.
    std::unique_ptr<X509_STORE_CTX, LiberaStoreCtx> ctx(X509_STORE_CTX_new());
    if (!ctx || X509_STORE_CTX_init(ctx.get(), store.get(), x.get(), nullptr) != 1) {
        cadeia.falha = "as autoridades certificadoras instaladas neste terminal não puderam ser carregadas";
        return cadeia;
    }
    // Without this OpenSSL would use the current clock, and an old invoice would fail once its
    // certificate had expired.
    X509_STORE_CTX_set_time(ctx.get(), 0, emissao);
    // The call can also return a negative value on an internal error; just 1 counts as confirmed.
    cadeia.confirmada = X509_verify_cert(ctx.get()) == 1;
    if (!cadeia.confirmada) {
        const int profundidade = X509_STORE_CTX_get_error_depth(ctx.get());
        // The chain is borrowed from `ctx` and not freed here. It starts with the signer at index
        // 0, so the issuer of the failing certificate sits one further; when the chain stopped
        // there, `emissor` is null.
        STACK_OF(X509)* construida = X509_STORE_CTX_get0_chain(ctx.get());
        X509* emissor = construida && profundidade + 1 < sk_X509_num(construida)
                            ? sk_X509_value(construida, profundidade + 1)
                            : nullptr;
        cadeia.falha = falhaDaCadeia(X509_STORE_CTX_get_error(ctx.get()), profundidade,
                                     X509_STORE_CTX_get_current_cert(ctx.get()), emissor, instalados, emissao);
    }
    return cadeia;
}

// Returns the first reason for refusal, or an empty text when the certificate is accepted.
// Ownership comes first, then permitted use, then dates. The chain is not looked at here.
std::string RecusaCertificadoEmitente(const std::vector<std::string>& certificados, const std::string& cnpj_emitente,
                                      std::time_t emissao)
{
    // more than one: which of them signed cannot be told
    if (certificados.size() != 1)
        return kCertificadoDeOutro;
    const auto x = decodifica(certificados.front());
    // Punctuation is dropped, so 12.345.678/0001-99 becomes 14 digits. Another length than 14 or
    // 11 is refused before pertenceAoEmitente, which relies on one of the two.
    const std::string emitente = OnlyNumber(cnpj_emitente);
    if (!x || (emitente.size() != 14 && emitente.size() != 11) || !pertenceAoEmitente(x.get(), emitente))
        return kCertificadoDeOutro;
    // A certificate for other uses can carry the company's name as well: an authority's (which
    // issues certificates) or a TLS server's is not the company signing its documents.
    const uint32_t uso = X509_get_key_usage(x.get());
    // Both calls return UINT32_MAX, all bits set, when the extension is absent. Each test below
    // excludes that value first; otherwise a certificate without restrictions would look like an
    // authority and a server.
    const uint32_t usoEstendido = X509_get_extended_key_usage(x.get());
    // Either sign of an authority is enough to refuse, while eAutoridade wants the CA flag
    // together with a key usage that allows it.
    if ((X509_get_extension_flags(x.get()) & EXFLAG_CA) != 0 || (uso != UINT32_MAX && (uso & KU_KEY_CERT_SIGN) != 0))
        return kCertificadoDeAutoridade;
    // Server use refuses the certificate even when client use is listed beside it.
    if (usoEstendido != UINT32_MAX && (usoEstendido & XKU_SSL_SERVER) != 0)
        return kCertificadoDeServidor;
    // Each extension present must allow signing in its own terms. Digital signature with client
    // authentication passes; a key usage of key encipherment alone does not.
    if ((uso != UINT32_MAX && (uso & (KU_DIGITAL_SIGNATURE | KU_NON_REPUDIATION)) == 0)
        || (usoEstendido != UINT32_MAX && (usoEstendido & (XKU_SSL_CLIENT | XKU_SMIME | XKU_ANYEKU)) == 0))
        return kCertificadoSemUsoDeAssinatura;
    if (!validoEm(x.get(), emissao))
        return kCertificadoForaDaValidade;
    return {};
}

}  // namespace qvx::backoffice
