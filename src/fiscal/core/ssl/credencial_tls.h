#pragma once
// The client certificate with its private key and chain, as the HTTPS back end presents it in
// the handshake. Each holds its own references on the OpenSSL objects, so a send running on
// another thread keeps them alive after the facade unloaded or lost its certificate.

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

namespace qvx {

struct LiberaX509 {
    void operator()(X509* x) const { X509_free(x); }
};
struct LiberaEVP_PKEY {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct LiberaPilhaX509 {
    void operator()(STACK_OF(X509) * s) const { sk_X509_pop_free(s, X509_free); }
};

using X509Ptr = std::unique_ptr<X509, LiberaX509>;
using EVP_PKEYPtr = std::unique_ptr<EVP_PKEY, LiberaEVP_PKEY>;
using PilhaX509Ptr = std::unique_ptr<STACK_OF(X509), LiberaPilhaX509>;

struct TCredencialTLS {
    X509Ptr certificado;
    EVP_PKEYPtr chavePrivada;
    PilhaX509Ptr cadeia;  // may be empty
};

}  // namespace qvx
