/*
 * Joins the two texts, converts them to Windows-1252, hashes the bytes with SHA-1 and returns the
 * digest in Base64.
 */
#include "fiscal/core/ssl/hash_csrt.h"

#include <openssl/evp.h>

#include "fiscal/core/component/qvx_dfe_exception.h"
#include "platform/text/win1252.h"

namespace qvx {

std::string CalcularHashCSRT(std::string_view ACSRT, std::string_view AChave)
{
    const std::string bytes = win1252::fromUtf8(std::string(ACSRT) + std::string(AChave));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &tamanho, EVP_sha1(), nullptr) != 1)
        throw EQvxDFeException("Falha ao calcular o hashCSRT");
    // Room for the largest digest plus the closing NUL that EVP_EncodeBlock writes but does not
    // count; SHA-1's 20 bytes give 4 * ((20 + 2) / 3) = 28 characters.
    unsigned char base64[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
    const int escritos = EVP_EncodeBlock(base64, digest, static_cast<int>(tamanho));
    return std::string(reinterpret_cast<const char*>(base64), static_cast<std::size_t>(escritos));
}

}  // namespace qvx
