#include "backoffice/nota_entrada/certificado_emitente.h"

#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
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

struct LiberaX509 {
    void operator()(X509* x) const { X509_free(x); }
};

std::unique_ptr<X509, LiberaX509> decodifica(const std::string& base64)
{
    std::string limpo;
    for (char c : base64)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            limpo += c;
    if (limpo.empty() || limpo.size() % 4 != 0)
        return nullptr;
    std::vector<unsigned char> der(limpo.size() / 4 * 3 + 1);
    const int n = EVP_DecodeBlock(der.data(), reinterpret_cast<const unsigned char*>(limpo.data()),
                                  static_cast<int>(limpo.size()));
    if (n <= 0)
        return nullptr;
    const unsigned char* p = der.data();
    return std::unique_ptr<X509, LiberaX509>(d2i_X509(nullptr, &p, n));
}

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
    auto* nomes = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(x, NID_subject_alt_name, nullptr, nullptr));
    if (nomes == nullptr)
        return valores;
    for (int i = 0; i < sk_GENERAL_NAME_num(nomes); ++i) {
        const GENERAL_NAME* g = sk_GENERAL_NAME_value(nomes, i);
        if (g->type != GEN_OTHERNAME || g->d.otherName == nullptr)
            continue;
        char texto[80] = {};
        OBJ_obj2txt(texto, sizeof texto, g->d.otherName->type_id, 1);
        const ASN1_TYPE* v = g->d.otherName->value;
        if (std::string(texto) != oid || v == nullptr)
            continue;
        switch (v->type) {
        case V_ASN1_OCTET_STRING:
        case V_ASN1_UTF8STRING:
        case V_ASN1_PRINTABLESTRING:
        case V_ASN1_IA5STRING:
        case V_ASN1_VISIBLESTRING: valores.push_back(textoAsn1(v->value.asn1_string)); break;
        default: break;
        }
    }
    GENERAL_NAMES_free(nomes);
    return valores;
}

// The text of a name entry in UTF-8.
std::string textoDaEntrada(const X509_NAME* nome, int nid)
{
    const int k = X509_NAME_get_index_by_NID(nome, nid, -1);
    if (k < 0)
        return {};
    unsigned char* utf8 = nullptr;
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

bool pertenceAoEmitente(X509* x, const std::string& emitente)
{
    std::vector<std::string> documentos;
    if (emitente.size() == 14) {
        for (const std::string& v : outrosNomes(x, kOidCnpjPessoaJuridica))
            documentos.push_back(OnlyNumber(v));
    } else {
        for (const std::string& v : outrosNomes(x, kOidDadosPessoaFisica))
            if (v.size() >= 19)
                documentos.push_back(OnlyNumber(v.substr(8, 11)));
    }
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

std::string nomeDoEmissor(X509* x)
{
    const X509_NAME* emissor = X509_get_issuer_name(x);
    if (std::string cn = textoDaEntrada(emissor, NID_commonName); !cn.empty())
        return cn;
    std::unique_ptr<BIO, LiberaBio> bio(BIO_new(BIO_s_mem()));
    if (!bio || X509_NAME_print_ex(bio.get(), emissor, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB) < 0)
        return {};
    char* dados = nullptr;
    const long n = BIO_get_mem_data(bio.get(), &dados);
    return n > 0 ? std::string(dados, static_cast<std::size_t>(n)) : std::string();
}

// Every certificate of one file, PEM (any number) or DER (one); a file of anything else adds
// none, so a stray file in the folder trusts nothing.
std::size_t carregaRaizes(X509_STORE* store, const std::filesystem::path& arquivo)
{
    std::ifstream entrada(arquivo, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(entrada)), std::istreambuf_iterator<char>());
    std::size_t carregadas = 0;
    std::unique_ptr<BIO, LiberaBio> bio(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
    while (bio) {
        X509* x = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr);
        if (x == nullptr)
            break;
        carregadas += X509_STORE_add_cert(store, x) == 1 ? 1 : 0;
        X509_free(x);
    }
    if (carregadas == 0) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
        if (X509* x = d2i_X509(nullptr, &p, static_cast<long>(bytes.size()))) {
            carregadas += X509_STORE_add_cert(store, x) == 1 ? 1 : 0;
            X509_free(x);
        }
    }
    return carregadas;
}

}  // namespace

CadeiaCertificado VerificaCadeiaCertificado(const std::vector<std::string>& certificados,
                                            const std::string& pasta_raizes, std::time_t emissao)
{
    CadeiaCertificado cadeia;
    const auto x = certificados.size() == 1 ? decodifica(certificados.front()) : nullptr;
    if (!x)
        return cadeia;
    cadeia.emissor = nomeDoEmissor(x.get());
    std::unique_ptr<X509_STORE, LiberaStore> store(X509_STORE_new());
    if (!store)
        return cadeia;
    std::size_t raizes = 0;
    std::error_code erro;
    if (!pasta_raizes.empty())
        for (const auto& entrada : std::filesystem::directory_iterator(pasta_raizes, erro))
            if (entrada.is_regular_file(erro))
                raizes += carregaRaizes(store.get(), entrada.path());
    cadeia.sem_raizes = raizes == 0;
    if (cadeia.sem_raizes)
        return cadeia;
    std::unique_ptr<X509_STORE_CTX, LiberaStoreCtx> ctx(X509_STORE_CTX_new());
    if (!ctx || X509_STORE_CTX_init(ctx.get(), store.get(), x.get(), nullptr) != 1)
        return cadeia;
    X509_STORE_CTX_set_time(ctx.get(), 0, emissao);
    cadeia.confirmada = X509_verify_cert(ctx.get()) == 1;
    return cadeia;
}

std::string RecusaCertificadoEmitente(const std::vector<std::string>& certificados, const std::string& cnpj_emitente,
                                      std::time_t emissao)
{
    // more than one: which of them signed cannot be told
    if (certificados.size() != 1)
        return kCertificadoDeOutro;
    const auto x = decodifica(certificados.front());
    const std::string emitente = OnlyNumber(cnpj_emitente);
    if (!x || (emitente.size() != 14 && emitente.size() != 11) || !pertenceAoEmitente(x.get(), emitente))
        return kCertificadoDeOutro;
    std::time_t momento = emissao;
    if (X509_cmp_time(X509_get0_notBefore(x.get()), &momento) != -1
        || X509_cmp_time(X509_get0_notAfter(x.get()), &momento) != 1)
        return kCertificadoForaDaValidade;
    return {};
}

}  // namespace qvx::backoffice
