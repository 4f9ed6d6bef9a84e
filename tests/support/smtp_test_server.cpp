/*
 * Serves a small SMTP dialogue on a background thread and keeps what arrives for the test to read.
 * run waits on the listening socket and the stop pipe, then passes each connection to serve, which
 * reads it line by line through Conexao, in plain text or TLS. mutex_ guards the records and the
 * silence flags, and mudaSilencio_ signals both the server thread holding a silent client and the
 * test waiting for that to happen. The destructor raises the stop flag, wakes the thread from
 * either wait and joins it.
 */
#include "support/smtp_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <stdexcept>

namespace qvx::test {
namespace {

std::string maiusculas(std::string s)
{
    // toupper is undefined for negative values other than EOF, so each char goes in as unsigned.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

std::string decodificaBase64(const std::string& texto)
{
    // Decoding yields three bytes for four characters, so a buffer as long as the text has room
    // enough.
    std::string saida(texto.size(), '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(saida.data()),
                                  reinterpret_cast<const unsigned char*>(texto.data()), int(texto.size()));
    if (n < 0)
        return {};
    // The decoder counts the padding as bytes of its own.
    const int preenchimento = int(std::count(texto.end() - std::min<size_t>(texto.size(), 2), texto.end(), '='));
    // For "YWI=" the decoder returns 3 and one '=' is counted, which leaves the 2 bytes "ab".
    saida.resize(size_t(n - preenchimento));
    return saida;
}

// Takes what stands between the angle brackets: "FROM:<ana@teste> SIZE=10" gives "ana@teste".
// Without a complete pair the argument comes back whole.
std::string endereco(const std::string& argumento)
{
    const auto a = argumento.find('<');
    const auto b = argumento.find('>', a == std::string::npos ? 0 : a);
    if (a == std::string::npos || b == std::string::npos)
        return argumento;
    return argumento.substr(a + 1, b - a - 1);
}

}  // namespace

// One client connection, in plain text or over TLS, read by lines.
class SmtpTestServer::Conexao {
public:
    explicit Conexao(int fd) : fd_(fd) {}
    // Runs when serve returns, before run closes the descriptor, so the TLS closing notice still
    // has a socket to go through. The descriptor belongs to run and is not closed here.
    ~Conexao()
    {
        if (ssl_) {
            SSL_shutdown(ssl_);
            SSL_free(ssl_);
        }
    }

    bool iniciaTls(SSL_CTX* ctx)
    {
        ssl_ = SSL_new(ctx);
        SSL_set_fd(ssl_, fd_);
        // Drops plain text that was read along with the STARTTLS line, so that nothing sent before
        // the handshake is taken as having come over TLS.
        buffer_.clear();
        // ssl_ stays set even when the handshake fails, so the caller must end the connection on
        // false, as serve does.
        return SSL_accept(ssl_) == 1;
    }
    bool seguro() const { return ssl_ != nullptr; }

    void escreve(const std::string& texto)
    {
        // MSG_NOSIGNAL covers only the plain send. SSL_write has no such flag and relies on
        // TlsListener having set SIGPIPE to be ignored.
        if (ssl_)
            SSL_write(ssl_, texto.data(), int(texto.size()));
        else if (::send(fd_, texto.data(), texto.size(), MSG_NOSIGNAL) < 0) {
        }
    }

    // A line without its CR LF; false when the client went away.
    bool linha(std::string& saida)
    {
        // One read can bring several lines or part of one. After "EHLO a\r\nMAI" the first line is
        // returned and "MAI" waits in buffer_ for the next call.
        for (;;) {
            const auto fim = buffer_.find("\r\n");
            if (fim != std::string::npos) {
                saida = buffer_.substr(0, fim);
                buffer_.erase(0, fim + 2);
                return true;
            }
            char bloco[4096];
            const int n = ssl_ ? SSL_read(ssl_, bloco, sizeof bloco) : int(::recv(fd_, bloco, sizeof bloco, 0));
            // Covers a closed connection, an error and the receive timeout set in run alike.
            if (n <= 0)
                return false;
            buffer_.append(bloco, size_t(n));
        }
    }

private:
    int fd_;
    SSL* ssl_ = nullptr;
    std::string buffer_;
};

SmtpTestServer::SmtpTestServer(Modo modo, const std::string& certPem, const std::string& keyPem, std::string usuario,
                               std::string senha)
    : modo_(modo), usuario_(std::move(usuario)), senha_(std::move(senha)), escuta_("SmtpTestServer", certPem, keyPem, 8)
{
    // Started last, when the listener and the other state that run uses already exist.
    thread_ = std::thread([this] { run(); });
}

SmtpTestServer::~SmtpTestServer()
{
    {
        // The flag changes under the mutex so that a thread holding a silent client cannot test
        // its condition, miss the change and then sleep through the notice.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    mudaSilencio_.notify_all();
    // Ends a poll in progress at once instead of after its 500 ms. The flag is already set by
    // then, so the loop in run sees it and leaves.
    escuta_.acorda();
    thread_.join();
}

void SmtpTestServer::cala()
{
    std::lock_guard lock(mutex_);
    calado_ = true;
}

void SmtpTestServer::solta()
{
    {
        std::lock_guard lock(mutex_);
        calado_ = false;
    }
    mudaSilencio_.notify_all();
}

bool SmtpTestServer::aguardaConexaoCalada(std::chrono::seconds limite)
{
    std::unique_lock lock(mutex_);
    // Returns at once if a connection is already held, so the test may call this before or after
    // its client connects.
    return mudaSilencio_.wait_for(lock, limite, [this] { return segurando_; });
}

std::vector<std::string> SmtpTestServer::comandos() const
{
    std::lock_guard lock(mutex_);
    return comandos_;
}

std::vector<SmtpTestServer::Mensagem> SmtpTestServer::mensagens() const
{
    std::lock_guard lock(mutex_);
    return mensagens_;
}

bool SmtpTestServer::viuAuth() const
{
    std::lock_guard lock(mutex_);
    return std::find(comandos_.begin(), comandos_.end(), "AUTH") != comandos_.end();
}

bool SmtpTestServer::autenticado() const
{
    std::lock_guard lock(mutex_);
    return autenticado_;
}

void SmtpTestServer::run()
{
    while (!stopping_) {
        pollfd fds[2] = {{escuta_.fd, POLLIN, 0}, {escuta_.stopPipe[0], POLLIN, 0}};
        if (poll(fds, 2, 500) <= 0 || fds[1].revents)
            continue;
        const int fd = accept(escuta_.fd, nullptr, nullptr);
        if (fd < 0)
            continue;
        {
            std::unique_lock lock(mutex_);
            if (calado_) {
                segurando_ = true;
                mudaSilencio_.notify_all();
                // The wait releases the mutex, which lets solta or the destructor change the
                // flags. Either one ends it, and the client is then closed without having received
                // a byte.
                mudaSilencio_.wait(lock, [this] { return !calado_ || stopping_; });
                segurando_ = false;
                lock.unlock();
                close(fd);
                continue;
            }
        }
        // A client that stops talking frees the server after a while.
        timeval espera{10, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &espera, sizeof espera);
        serve(fd);
        close(fd);
    }
}

void SmtpTestServer::serve(int fd)
{
    Conexao c(fd);
    // In this mode the handshake comes before the greeting, and a client that rejects the
    // certificate is counted and dropped.
    if (modo_ == Modo::Implicito && !c.iniciaTls(escuta_.ctx)) {
        ++handshakesFalhos_;
        return;
    }
    c.escreve("220 127.0.0.1 ESMTP teste\r\n");
    bool logado = false;
    Mensagem atual;
    std::string linha;
    while (!stopping_ && c.linha(linha)) {
        // With no space in the line, find gives npos and substr keeps it whole, so "quit" becomes
        // "QUIT".
        const std::string verbo = maiusculas(linha.substr(0, linha.find(' ')));
        const std::string argumento = linha.find(' ') == std::string::npos ? std::string() : linha.substr(linha.find(' ') + 1);
        {
            std::lock_guard lock(mutex_);
            // Recorded before it is handled, so unknown commands appear too. Login answers and
            // message text are read by other calls to linha further down and do not enter this
            // list.
            comandos_.push_back(verbo);
        }
        if (verbo == "EHLO" || verbo == "HELO") {
            std::string r = "250-127.0.0.1\r\n";
            // A Starttls server offers only the upgrade at first and AUTH once TLS is on, so the
            // client has to send EHLO again after the handshake. SemStarttls offers AUTH in the
            // clear.
            if (modo_ == Modo::Starttls && !c.seguro())
                r += "250-STARTTLS\r\n";
            if (c.seguro() || modo_ == Modo::SemStarttls)
                r += "250-AUTH PLAIN LOGIN\r\n";
            // The space after 250, in place of the hyphen, marks the last line of a multi-line
            // reply.
            c.escreve(r + "250 8BITMIME\r\n");
        } else if (verbo == "STARTTLS" && modo_ == Modo::Starttls && !c.seguro()) {
            // The answer must leave in plain text before the handshake, because the client starts
            // TLS only after reading it.
            c.escreve("220 pronto para TLS\r\n");
            if (!c.iniciaTls(escuta_.ctx)) {
                ++handshakesFalhos_;
                return;
            }
        } else if (verbo == "AUTH") {
            const std::string mecanismo = maiusculas(argumento.substr(0, argumento.find(' ')));
            std::string inicial = argumento.find(' ') == std::string::npos ? std::string() : argumento.substr(argumento.find(' ') + 1);
            std::string usuario, senha;
            if (mecanismo == "PLAIN") {
                // PLAIN may carry its credentials on the command line; if it does not, an empty
                // challenge asks for them.
                if (inicial.empty()) {
                    c.escreve("334 \r\n");
                    if (!c.linha(inicial))
                        return;
                }
                const std::string credencial = decodificaBase64(inicial);
                // The decoded text is an optional identity, NUL, user, NUL, password. For
                // "\0ana\0xyz" a is 0 and b is 4, giving "ana" and "xyz". With no NUL at all, a +
                // 1 wraps round to 0, the second search fails too and both stay empty.
                const auto a = credencial.find('\0');
                const auto b = credencial.find('\0', a + 1);
                if (a != std::string::npos && b != std::string::npos) {
                    usuario = credencial.substr(a + 1, b - a - 1);
                    senha = credencial.substr(b + 1);
                }
            } else if (mecanismo == "LOGIN") {
                std::string u, s;
                // A user name sent with the command skips the first question; the password is
                // asked for in either case.
                if (inicial.empty()) {
                    c.escreve("334 VXNlcm5hbWU6\r\n");
                    if (!c.linha(u))
                        return;
                } else {
                    u = inicial;
                }
                c.escreve("334 UGFzc3dvcmQ6\r\n");
                if (!c.linha(s))
                    return;
                usuario = decodificaBase64(u);
                senha = decodificaBase64(s);
            }
            // An unknown mechanism or malformed credentials leave usuario empty, and that is
            // refused whatever user was configured.
            logado = !usuario.empty() && usuario == usuario_ && senha == senha_;
            {
                std::lock_guard lock(mutex_);
                // logado follows the latest attempt on this connection, while autenticado_ stays
                // true after one success on any connection.
                autenticado_ = autenticado_ || logado;
            }
            c.escreve(logado ? "235 autenticado\r\n" : "535 credenciais recusadas\r\n");
        } else if (verbo == "MAIL") {
            // Each MAIL starts a new message and discards the recipients gathered for the previous
            // one.
            atual = Mensagem{endereco(argumento), {}, {}};
            c.escreve(logado ? "250 ok\r\n" : "530 autenticação exigida\r\n");
        } else if (verbo == "RCPT") {
            atual.para.push_back(endereco(argumento));
            c.escreve("250 ok\r\n");
        } else if (verbo == "DATA") {
            c.escreve("354 fim com .\r\n");
            std::string dados;
            // A lone "." ends the text. The client doubles a dot that begins a line, so "..fim" is
            // stored as ".fim".
            while (c.linha(linha) && linha != ".")
                dados += (linha.rfind("..", 0) == 0 ? linha.substr(1) : linha) + "\r\n";
            atual.dados = dados;
            {
                std::lock_guard lock(mutex_);
                mensagens_.push_back(atual);
            }
            c.escreve("250 aceita\r\n");
        } else if (verbo == "RSET" || verbo == "NOOP") {
            c.escreve("250 ok\r\n");
        } else if (verbo == "QUIT") {
            c.escreve("221 até logo\r\n");
            return;
        } else {
            c.escreve("502 comando desconhecido\r\n");
        }
    }
}

}  // namespace qvx::test
