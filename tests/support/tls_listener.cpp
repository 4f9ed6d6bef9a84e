/*
 * Opens a loopback TCP listener with a TLS server context and a pipe for waking the thread that
 * polls it. The constructor either acquires all of them or releases what it took and throws; the
 * destructor closes them, so the polling thread must have ended by then.
 */
#include "support/tls_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

namespace qvx::test {

TlsListener::TlsListener(const char* servidor, const std::string& certPem, const std::string& keyPem, int fila)
{
    std::signal(SIGPIPE, SIG_IGN);  // a client that went away must not end the test binary
    ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx || SSL_CTX_use_certificate_chain_file(ctx, certPem.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, keyPem.c_str(), SSL_FILETYPE_PEM) != 1) {
        SSL_CTX_free(ctx);
        throw std::runtime_error(std::string(servidor) + ": certificado ou chave inválidos");
    }
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one; getsockname below reads which it was.
    endereco.sin_port = 0;
    socklen_t tamanho = sizeof endereco;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0 || listen(fd, fila) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0 || pipe(stopPipe) != 0) {
        // The destructor does not run for a constructor that throws, so the cleanup is done by
        // hand.
        if (fd >= 0)
            close(fd);
        SSL_CTX_free(ctx);
        throw std::runtime_error(std::string(servidor) + ": porta local indisponível");
    }
    port = ntohs(endereco.sin_port);
}

TlsListener::~TlsListener()
{
    close(fd);
    close(stopPipe[0]);
    close(stopPipe[1]);
    SSL_CTX_free(ctx);
}

void TlsListener::acorda() const
{
    // The byte makes the pipe's read end ready, which ends a poll watching it.
    if (write(stopPipe[1], "x", 1) < 0) {
    }
}

}  // namespace qvx::test
