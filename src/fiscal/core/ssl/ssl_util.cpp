/*
 * Wraps OpenSSL calls in functions that take and return strings and turn most failures into
 * exceptions. A digest is looked up only after the providers are loaded, and the resulting EVP_MD
 * is what the signing and checking functions expect. They share OpenSSL's per-thread error queue:
 * failures that raise drain it into the message, and outcomes reported otherwise clear it, so that
 * old reasons do not appear in a later message.
 */
#include "fiscal/core/ssl/ssl_util.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <fstream>
#include <memory>
#include <iterator>

#include "fiscal/core/component/qvx_dfe_exception.h"

namespace qvx {

std::string EncodeBase64(std::string_view dados)
{
    // One byte more than the text, for the NUL that EVP_EncodeBlock appends: 4 input bytes need 4
    // * 2 + 1 = 9, and the resize to n leaves 8.
    std::string r(4 * ((dados.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(r.data()),
                                  reinterpret_cast<const unsigned char*>(dados.data()), static_cast<int>(dados.size()));
    r.resize(static_cast<std::size_t>(n));
    return r;
}

bool DecodeBase64(std::string_view texto, std::string& dados)
{
    std::string limpo;
    limpo.reserve(texto.size());
    for (char c : texto)
        if (c != ' ' && c != '\r' && c != '\n' && c != '\t')
            limpo += c;
    if (limpo.size() % 4 != 0)
        return false;
    // Padding only closes the text: an "=" inside would be taken as zero bits and a damaged
    // text would decode into NUL bytes.
    const std::size_t igual = limpo.find('=');
    // The first "=" must be one of the last two characters and be followed by nothing but "=".
    // "TQ==" passes with igual 2, while "T===" fails because 1 + 2 is less than 4.
    if (igual != std::string::npos && (igual + 2 < limpo.size() || limpo.find_first_not_of('=', igual) != std::string::npos))
        return false;
    std::string r(limpo.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(r.data()),
                                  reinterpret_cast<const unsigned char*>(limpo.data()), static_cast<int>(limpo.size()));
    if (n < 0)
        return false;
    std::size_t tamanho = static_cast<std::size_t>(n);
    // EVP_DecodeBlock counts the padding as zero bytes.
    if (!limpo.empty() && limpo.back() == '=')
        --tamanho;
    // Both corrections apply to "TQ==": the decoder reports 3 bytes, of which 1 is real.
    if (limpo.size() > 1 && limpo[limpo.size() - 2] == '=')
        --tamanho;
    r.resize(tamanho);
    // dados is written only here, so a refused text leaves the caller's string as it was.
    dados = std::move(r);
    return true;
}

std::string ParaHexa(std::string_view dados)
{
    static const char digitos[] = "0123456789ABCDEF";
    std::string r;
    r.reserve(dados.size() * 2);
    // The unsigned type keeps bytes from 0x80 up from becoming negative indexes; 0xAF gives 10 and
    // 15, thus "AF".
    for (unsigned char c : dados) {
        r += digitos[c >> 4];
        r += digitos[c & 0x0F];
    }
    return r;
}

void GarantirProvedoresOpenSSL()
{
    // Loading one provider explicitly switches off the implicit default one: load both. They
    // are unloaded at program end, before OpenSSL's own clean-up.
    struct Provedores {
        OSSL_PROVIDER* padrao = OSSL_PROVIDER_load(nullptr, "default");
        OSSL_PROVIDER* legado = OSSL_PROVIDER_load(nullptr, "legacy");
        // The members are loaded before this body runs. A provider that fails to load stays null,
        // and the reasons it queued are dropped here.
        Provedores() { ERR_clear_error(); }
        ~Provedores()
        {
            if (legado)
                OSSL_PROVIDER_unload(legado);
            if (padrao)
                OSSL_PROVIDER_unload(padrao);
        }
    };
    // A function-local static is initialised once even when several threads arrive together; later
    // calls do nothing.
    static Provedores provedores;
}

const char* NomeDigest(TSSLDgst Digest)
{
    switch (Digest) {
    case dgstMD2: return "MD2";
    case dgstMD4: return "MD4";
    case dgstMD5: return "MD5";
    case dgstRMD160: return "RIPEMD160";
    case dgstSHA: return "SHA";
    case dgstSHA1: return "SHA1";
    case dgstSHA256: return "SHA256";
    case dgstSHA512: return "SHA512";
    }
    // Reached only by a value outside the enumeration; DigestOpenSSL then finds no digest by this
    // empty name.
    return "";
}

const EVP_MD* DigestOpenSSL(TSSLDgst Digest)
{
    GarantirProvedoresOpenSSL();
    const EVP_MD* md = nullptr;
    switch (Digest) {
    case dgstMD2: md = nullptr; break;  // withdrawn from OpenSSL 3
    case dgstSHA: md = nullptr; break;  // SHA-0, withdrawn from OpenSSL 1.1
    default: md = EVP_get_digestbyname(NomeDigest(Digest)); break;
    }
    if (md == nullptr) {
        ERR_clear_error();
        throw EQvxDFeException(std::string("Digest \"") + NomeDigest(Digest) + "\" não suportado pelo OpenSSL");
    }
    return md;
}

namespace {

struct LiberaMDCtx {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using MDCtxPtr = std::unique_ptr<EVP_MD_CTX, LiberaMDCtx>;

const unsigned char* Bytes(std::string_view texto) { return reinterpret_cast<const unsigned char*>(texto.data()); }

}  // namespace

std::string AssinarComChave(EVP_PKEY* chavePrivada, const EVP_MD* md, std::string_view dados)
{
    MDCtxPtr ctx(EVP_MD_CTX_new());
    std::size_t tamanho = 0;
    // The call with a null buffer only asks for the greatest signature length; the signature
    // itself is made by the second call below.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, md, nullptr, chavePrivada) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &tamanho, Bytes(dados), dados.size()) != 1)
        throw EQvxDFeException("Erro ao assinar: " + ErrosOpenSSL());
    std::string assinatura(tamanho, '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(assinatura.data()), &tamanho, Bytes(dados),
                       dados.size()) != 1)
        throw EQvxDFeException("Erro ao assinar: " + ErrosOpenSSL());
    // The length asked for is an upper bound: an ECDSA signature, for one, may come out shorter.
    assinatura.resize(tamanho);
    return assinatura;
}

bool ConfereAssinatura(EVP_PKEY* chavePublica, const EVP_MD* md, std::string_view assinatura, std::string_view dados)
{
    MDCtxPtr ctx(EVP_MD_CTX_new());
    if (!ctx || chavePublica == nullptr || EVP_DigestVerifyInit(ctx.get(), nullptr, md, nullptr, chavePublica) != 1)
        throw EQvxDFeException("Erro ao verificar a assinatura: " + ErrosOpenSSL());
    // A mismatch gives 0 and a malformed signature may give a negative value; both count as "does
    // not match", and only the setup above raises.
    const int r = EVP_DigestVerify(ctx.get(), Bytes(assinatura), assinatura.size(), Bytes(dados), dados.size());
    ERR_clear_error();
    return r == 1;
}

std::string ErrosOpenSSL()
{
    std::string r;
    unsigned long e;
    // ERR_get_error removes the oldest entry each time, so the reasons come out in the order they
    // were queued and the loop ends with the queue empty.
    while ((e = ERR_get_error()) != 0) {
        char texto[256];
        ERR_error_string_n(e, texto, sizeof texto);
        if (!r.empty())
            r += "; ";
        r += texto;
    }
    return r;
}

std::string LerArquivoBinario(const std::string& caminho)
{
    std::ifstream arquivo(caminho, std::ios::binary);
    if (!arquivo)
        throw EQvxDFeException("Arquivo não encontrado ou sem permissão de leitura: " + caminho);
    std::string r((std::istreambuf_iterator<char>(arquivo)), std::istreambuf_iterator<char>());
    // Reaching the end of the file sets eof, not bad; bad means the read itself failed and r may
    // be incomplete.
    if (arquivo.bad())
        throw EQvxDFeException("Erro ao ler o arquivo: " + caminho);
    return r;
}

}  // namespace qvx
