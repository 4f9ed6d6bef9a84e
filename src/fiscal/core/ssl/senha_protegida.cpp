/*
 * Stores a secret as two strings of equal length, a random key and the text XORed with it, so
 * reading or comparing needs both. Setting a secret goes through one routine that compares, wipes
 * the old pair and draws a new key. Copies are made through the clear text and therefore get a key
 * of their own.
 */
#include "fiscal/core/ssl/senha_protegida.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace qvx {

TSenhaProtegida::TSenhaProtegida(const TSenhaProtegida& outra) { Definir(outra.Texto()); }

TSenhaProtegida& TSenhaProtegida::operator=(const TSenhaProtegida& outra)
{
    if (this != &outra) {
        std::string texto = outra.Texto();
        Definir(texto);
        OPENSSL_cleanse(texto.data(), texto.size());
    }
    return *this;
}

TSenhaProtegida::~TSenhaProtegida() { apagar(); }

void TSenhaProtegida::apagar()
{
    // Wiped before clear(), which only sets the length to zero and may leave the bytes in the
    // buffer; OPENSSL_cleanse is not optimised away as a plain fill could be.
    OPENSSL_cleanse(chave_.data(), chave_.size());
    OPENSSL_cleanse(embaralhada_.data(), embaralhada_.size());
    chave_.clear();
    embaralhada_.clear();
}

bool TSenhaProtegida::Igual(std::string_view texto) const
{
    if (texto.size() != embaralhada_.size())
        return false;
    // Gathers the differing bits of all positions instead of stopping at the first mismatch, so
    // the time taken does not show where the texts part. The clear text is never built here.
    unsigned char diferenca = 0;
    for (std::size_t i = 0; i < texto.size(); ++i)
        diferenca |= static_cast<unsigned char>(texto[i] ^ embaralhada_[i] ^ chave_[i]);
    return diferenca == 0;
}

bool TSenhaProtegida::Definir(std::string_view texto)
{
    if (Igual(texto))
        return false;
    apagar();
    if (texto.empty())
        return true;
    chave_.assign(texto.size(), '\0');
    // If this throws, the old secret is already wiped and embaralhada_ is empty, so the object
    // reads as holding no secret.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(chave_.data()), static_cast<int>(chave_.size())) != 1)
        throw std::runtime_error("Gerador aleatório do OpenSSL indisponível");
    embaralhada_.assign(texto.size(), '\0');
    for (std::size_t i = 0; i < texto.size(); ++i)
        embaralhada_[i] = static_cast<char>(texto[i] ^ chave_[i]);
    return true;
}

std::string TSenhaProtegida::Texto() const
{
    std::string r(embaralhada_.size(), '\0');
    for (std::size_t i = 0; i < r.size(); ++i)
        r[i] = static_cast<char>(embaralhada_[i] ^ chave_[i]);
    return r;
}

}  // namespace qvx
