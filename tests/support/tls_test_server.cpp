/*
 * Runs one thread that accepts a connection, reads a single HTTP request over TLS, records it,
 * replies and closes before accepting the next. The test's thread sets the reply through the
 * setters and reads back what arrived; both threads meet at `mutex_`, and `serve` copies what it
 * needs under that lock, so a later change touches only later requests. The sockets are
 * non-blocking and the waits also poll the stop pipe, which lets the destructor end a stalled
 * exchange.
 */
#include "support/tls_test_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <stdexcept>

namespace qvx::test {

TlsTestServer::TlsTestServer(const std::string& certPem, const std::string& keyPem, const std::string& clientCaPem)
    : escuta_("TlsTestServer", certPem, keyPem, 16)
{
    if (!clientCaPem.empty()) {
        if (SSL_CTX_load_verify_locations(escuta_.ctx, clientCaPem.c_str(), nullptr) != 1)
            throw std::runtime_error("TlsTestServer: autoridade inválida");
        // The second flag fails the handshake of a client that sends no certificate; with the
        // first alone it would get through.
        SSL_CTX_set_verify(escuta_.ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
        // These names go out in the certificate request, so the client can choose a matching
        // certificate. The context takes ownership of the list.
        SSL_CTX_set_client_CA_list(escuta_.ctx, SSL_load_client_CA_file(clientCaPem.c_str()));
    }

    // Started last: the thread uses the context at once, and a throw above leaves no thread to
    // join.
    thread_ = std::thread([this] { run(); });
}

TlsTestServer::~TlsTestServer()
{
    // The flag goes up before the wake-up, so a thread woken in the delay loop of `serve` finds it
    // set.
    stopping_ = true;
    escuta_.acorda();
    thread_.join();
}

std::string TlsTestServer::url(const std::string& path) const
{
    return "https://127.0.0.1:" + std::to_string(escuta_.port) + path;
}

void TlsTestServer::respond(Responder responder)
{
    std::lock_guard lock(mutex_);
    responder_ = std::move(responder);
}

void TlsTestServer::answer(int status, std::string body, std::string contentType, std::chrono::milliseconds delay)
{
    std::lock_guard lock(mutex_);
    // Ends a standing silence or endless body. Queued replies and the responder stay in place and
    // still come first.
    silent_ = false;
    endless_ = false;
    status_ = status;
    body_ = std::move(body);
    contentType_ = std::move(contentType);
    delay_ = delay;
}

void TlsTestServer::enqueue(int status, std::string body, std::string contentType)
{
    std::lock_guard lock(mutex_);
    queued_.push_back({status, std::move(body), std::move(contentType)});
}

void TlsTestServer::silent()
{
    std::lock_guard lock(mutex_);
    silent_ = true;
}

void TlsTestServer::endless()
{
    std::lock_guard lock(mutex_);
    silent_ = false;
    endless_ = true;
}

std::vector<TlsTestServer::Request> TlsTestServer::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

// Waits until `fd` is ready; false when the server stops.
bool TlsTestServer::waitFor(int fd, short events)
{
    while (!stopping_) {
        pollfd fds[2] = {{fd, events, 0}, {escuta_.stopPipe[0], POLLIN, 0}};
        const int n = poll(fds, 2, 200);
        // The stop pipe is tested first, so stopping wins when both are ready. A timeout or failed
        // poll only goes round again to look at `stopping_`.
        if (n > 0 && fds[1].revents)
            return false;
        // Any event counts, hang-up and error included; the caller's next call on the socket then
        // reports it.
        if (n > 0 && fds[0].revents)
            return true;
    }
    return false;
}

void TlsTestServer::run()
{
    // Serves until it is destroyed, however long and however many connections: a server that
    // stopped by itself would read, to a long run's client, as an authority gone silent.
    while (waitFor(escuta_.fd, POLLIN)) {
        const int fd = accept(escuta_.fd, nullptr, nullptr);
        if (fd < 0)
            continue;
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        serve(fd);
        close(fd);
    }
}

void TlsTestServer::serve(int fd)
{
    SSL* ssl = SSL_new(escuta_.ctx);
    // The descriptor stays with `run`: SSL_free does not close a socket given this way.
    SSL_set_fd(ssl, fd);
    // Drives one non-blocking TLS call to its end; false on failure, stop or a closed peer.
    auto drive = [&](auto&& call) -> int {
        for (;;) {
            const int r = call();
            if (r > 0)
                return r;
            const int e = SSL_get_error(ssl, r);
            // The direction comes from the error, not from the call made, since TLS may need to
            // read in order to write and the reverse.
            if (e == SSL_ERROR_WANT_READ) {
                if (!waitFor(fd, POLLIN))
                    return -1;
            } else if (e == SSL_ERROR_WANT_WRITE) {
                if (!waitFor(fd, POLLOUT))
                    return -1;
            } else {
                return 0;
            }
        }
    };

    if (drive([&] { return SSL_accept(ssl); }) <= 0) {
        ++failedHandshakes_;
        // SSL_get_error also looks at this thread's error queue, so an entry left here could spoil
        // the verdict on the next connection.
        ERR_clear_error();
        SSL_free(ssl);
        return;
    }

    Request request;
    if (X509* peer = SSL_get1_peer_certificate(ssl)) {
        char texto[512];
        X509_NAME_oneline(X509_get_subject_name(peer), texto, sizeof texto);
        request.clientSubject = texto;
        X509_free(peer);
    }

    std::string data;
    std::size_t headerEnd = std::string::npos;
    std::size_t expected = 0;
    char buffer[8192];
    for (;;) {
        // With the blank line found at 120 and a Content-Length of 30, the request is complete at
        // 154 bytes. Without that header `expected` stays 0 and the request ends with its headers.
        if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + expected)
            break;
        const int n = drive([&] { return SSL_read(ssl, buffer, sizeof buffer); });
        if (n <= 0) {
            ++abandoned_;
            SSL_free(ssl);
            return;
        }
        data.append(buffer, static_cast<std::size_t>(n));
        // Searches all the data so far, so a terminator split between two reads is still found.
        if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
            request.headers = data.substr(0, headerEnd + 2);
            // Header names are case-insensitive; only this copy is lowered, and the recorded
            // headers keep their case.
            std::string lower = request.headers;
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const auto cl = lower.find("content-length:");
            if (cl != std::string::npos)
                expected = std::stoul(lower.substr(cl + 15));
        }
    }
    const auto firstSpace = data.find(' ');
    request.method = data.substr(0, firstSpace);
    // For `POST /ws HTTP/1.1` the spaces are at 4 and 8, which leaves 8 - 4 - 1 = 3 characters,
    // `/ws`.
    request.path = data.substr(firstSpace + 1, data.find(' ', firstSpace + 1) - firstSpace - 1);
    request.body = data.substr(headerEnd + 4, expected);

    bool silent;
    bool endless;
    std::string reply;
    std::chrono::milliseconds delay;
    {
        std::lock_guard lock(mutex_);
        // Recorded before anything is sent, so a client holding its reply already finds the
        // request in `requests()`.
        requests_.push_back(request);
        Reply next{status_, body_, contentType_};
        silent = silent_;
        endless = endless_;
        delay = delay_;
        if (!queued_.empty()) {
            next = std::move(queued_.front());
            queued_.pop_front();
            silent = false;
            // A queued reply goes out at once; one from the responder keeps the standing delay.
            delay = {};
        } else if (responder_) {
            // Runs on the server's thread with `mutex_` held: a responder that called a setter or
            // `requests()` would deadlock.
            if (auto resposta = responder_(request)) {
                next = {resposta->first, std::move(resposta->second), "application/soap+xml; charset=utf-8"};
                silent = false;
            }
        }
        reply = "HTTP/1.1 " + std::to_string(next.status) + " Resposta\r\nContent-Type: " + next.contentType +
                "\r\nContent-Length: " + std::to_string(next.body.size()) + "\r\nConnection: close\r\n\r\n" +
                next.body;
        if (endless)  // no length: the body runs until the connection closes
            reply = "HTTP/1.1 200 OK\r\nContent-Type: " + next.contentType + "\r\nConnection: close\r\n\r\n";
    }
    if (silent) {
        // Until the client gives up (the socket reads as closed) or the server stops.
        while (drive([&] { return SSL_read(ssl, buffer, sizeof buffer); }) > 0) {
        }
        // A stop of the server ends the loop too, and is counted the same way.
        ++abandoned_;
        SSL_free(ssl);
        return;
    }
    if (endless) {
        // Until the client gives up or the server stops.
        const std::string block(64 * 1024, 'x');
        drive([&] { return SSL_write(ssl, reply.data(), static_cast<int>(reply.size())); });
        while (drive([&] { return SSL_write(ssl, block.data(), static_cast<int>(block.size())); }) > 0) {
        }
        ++abandoned_;
        ERR_clear_error();
        SSL_free(ssl);
        return;
    }
    // The delay ends early when the client goes (its socket reads as closed): a reply delayed
    // past the client's deadline finds nobody, and the next connection is not kept waiting.
    const auto until = std::chrono::steady_clock::now() + delay;
    while (std::chrono::steady_clock::now() < until && !stopping_) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {escuta_.stopPipe[0], POLLIN, 0}};
        // Waits in slices of 10 ms, which bounds how far the delay can overrun.
        if (poll(fds, 2, 10) <= 0 || !fds[0].revents)
            continue;
        const int n = SSL_read(ssl, buffer, sizeof buffer);
        // Stray data is read and dropped; WANT_READ only means that no full record has come, so
        // the client is still there.
        if (n <= 0 && SSL_get_error(ssl, n) != SSL_ERROR_WANT_READ) {
            ++abandoned_;
            ERR_clear_error();
            SSL_free(ssl);
            return;
        }
    }
    std::size_t sent = 0;
    while (sent < reply.size()) {
        // `sent` moves only after a success, so a retry inside `drive` repeats the same pointer
        // and length, as OpenSSL requires.
        const int n = drive([&] { return SSL_write(ssl, reply.data() + sent, static_cast<int>(reply.size() - sent)); });
        if (n <= 0) {
            ++abandoned_;
            break;
        }
        sent += static_cast<std::size_t>(n);
    }
    // Sends the TLS closing alert, by which the client tells a finished reply from a cut
    // connection.
    drive([&] { return SSL_shutdown(ssl); });
    ERR_clear_error();
    SSL_free(ssl);
}

}  // namespace qvx::test
