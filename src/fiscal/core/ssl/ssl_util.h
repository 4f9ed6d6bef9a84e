#pragma once
// Small OpenSSL helpers shared by the security facade and its back ends: Base64, hexadecimal,
// the digest of each TSSLDgst, the library's last error as text, whole-file reading.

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

// The reasons queued by OpenSSL since the last call, joined by "; " (the queue is emptied).
std::string ErrosOpenSSL();

// The whole content of a file; raises EQvxDFeException when it cannot be read.
std::string LerArquivoBinario(const std::string& caminho);

}  // namespace qvx
