#pragma once
// A small SMTP server on 127.0.0.1 for the e-mail tests: OpenSSL with a certificate of the
// test PKI, either STARTTLS on a plain connection, TLS from the first byte, or a plain
// server that never offers STARTTLS (but would take a login in clear). It takes AUTH PLAIN
// and LOGIN against one user and password, and records every command line and every
// message that arrives. One connection at a time; it stops when destroyed. Told to fall
// silent, it takes each connection and says nothing (no greeting, no handshake) until let go,
// then closes it: a mail server that stalls.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/tls_listener.h"

namespace qvx::test {

class SmtpTestServer {
public:
    enum class Modo { Starttls, Implicito, SemStarttls };

    struct Mensagem {
        std::string de;
        std::vector<std::string> para;
        std::string dados;  // as received, dot-stuffing undone, without the final "."
    };

    SmtpTestServer(Modo modo, const std::string& certPem, const std::string& keyPem, std::string usuario,
                   std::string senha);
    ~SmtpTestServer();
    SmtpTestServer(const SmtpTestServer&) = delete;
    SmtpTestServer& operator=(const SmtpTestServer&) = delete;

    int port() const { return escuta_.port; }

    std::vector<std::string> comandos() const;  // the first word of each command line, upper-cased
    std::vector<Mensagem> mensagens() const;
    bool viuAuth() const;         // some AUTH command arrived
    bool autenticado() const;     // a login succeeded
    int handshakesFalhos() const { return handshakesFalhos_; }

    // From now on each connection is held silent until solta().
    void cala();
    // Closes the connection held and serves the next ones again.
    void solta();
    // True once a connection is held silent (false when none came within `limite`, a bound
    // that only ends a test whose client never connected).
    bool aguardaConexaoCalada(std::chrono::seconds limite = std::chrono::seconds(60));

private:
    class Conexao;
    void run();
    void serve(int fd);

    Modo modo_;
    std::string usuario_;
    std::string senha_;
    TlsListener escuta_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> handshakesFalhos_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> comandos_;
    std::vector<Mensagem> mensagens_;
    bool autenticado_ = false;
    std::condition_variable mudaSilencio_;
    bool calado_ = false;
    bool segurando_ = false;  // a connection is held silent now
    std::thread thread_;
};

}  // namespace qvx::test
