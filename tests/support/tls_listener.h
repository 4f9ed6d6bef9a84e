#pragma once
// The listening half of the loopback TLS servers of the tests: a server context on a
// certificate and key of the test PKI, a socket on 127.0.0.1 at a free port, and the pipe
// that wakes the server's thread when it is told to stop. The SMTP and HTTPS test servers
// each speak their own protocol over it.

#include <string>

typedef struct ssl_ctx_st SSL_CTX;

namespace qvx::test {

struct TlsListener {
    // Throws std::runtime_error starting with `servidor` when the certificate, key or
    // port cannot be had.
    TlsListener(const char* servidor, const std::string& certPem, const std::string& keyPem, int fila);
    ~TlsListener();
    TlsListener(const TlsListener&) = delete;
    TlsListener& operator=(const TlsListener&) = delete;

    // Wakes whoever polls `stopPipe[0]`.
    void acorda() const;

    SSL_CTX* ctx = nullptr;
    int fd = -1;
    int stopPipe[2] = {-1, -1};
    int port = 0;
};

}  // namespace qvx::test
