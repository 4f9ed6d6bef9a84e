#pragma once
// Small OpenSSL helpers shared by the security facade and its back ends: Base64, hexadecimal,
// the digest of each TSSLDgst, signing and checking with a key, the library's last error as
// text, whole-file reading.

#include <openssl/types.h>

#include <string>
#include <string_view>

#include "fiscal/core/ssl/ssl_types.h"

namespace qvx {

// Standard Base64 without line breaks.
std::string EncodeBase64(std::string_view dados);
// Ignores blanks and line breaks; false when the text is not Base64.
bool DecodeBase64(std::string_view texto, std::string& dados);
// Upper-case hexadecimal, two digits per byte.
std::string ParaHexa(std::string_view dados);

// Makes the default and the legacy providers available, once per process: certificates
// exported by older tools protect their PKCS#12 with RC2 or 3DES, and MD4 lives there too.
void GarantirProvedoresOpenSSL();

// The digest of `Digest`; raises EQvxDFeException naming it when this OpenSSL has none.
const EVP_MD* DigestOpenSSL(TSSLDgst Digest);
const char* NomeDigest(TSSLDgst Digest);

// The signature of `dados` with `chavePrivada` over the digest `md` (PKCS#1 v1.5 for RSA);
// raises EQvxDFeException when OpenSSL refuses.
std::string AssinarComChave(EVP_PKEY* chavePrivada, const EVP_MD* md, std::string_view dados);
// Whether `assinatura` is the signature of `dados` by the key; raises EQvxDFeException when
// the key or the digest cannot be used.
bool ConfereAssinatura(EVP_PKEY* chavePublica, const EVP_MD* md, std::string_view assinatura, std::string_view dados);

// The reasons queued by OpenSSL since the last call, joined by "; " (the queue is emptied).
std::string ErrosOpenSSL();

// The whole content of a file; raises EQvxDFeException when it cannot be read.
std::string LerArquivoBinario(const std::string& caminho);

}  // namespace qvx
