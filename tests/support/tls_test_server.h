#pragma once
// A small HTTPS server on 127.0.0.1 for tests of the fiscal web-service calls: OpenSSL with a
// certificate of the test PKI, optionally requiring a client certificate from a given
// authority; it records each request and answers a canned reply, or stays silent. One
// connection at a time; it serves until it is destroyed.

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/tls_listener.h"

namespace qvx::test {

class TlsTestServer {
public:
    struct Request {
        std::string method;
        std::string path;
        std::string headers;  // as received, lines ended by CR LF
        std::string body;
        std::string clientSubject;  // of the client certificate, empty without one
    };

    // `clientCaPem` empty: no client certificate asked.
    TlsTestServer(const std::string& certPem, const std::string& keyPem, const std::string& clientCaPem);
    ~TlsTestServer();
    TlsTestServer(const TlsTestServer&) = delete;
    TlsTestServer& operator=(const TlsTestServer&) = delete;

    int port() const { return escuta_.port; }
    std::string url(const std::string& path = "/ws") const;

    // The reply to every request from now on, sent after `delay`.
    void answer(int status, std::string body, std::string contentType = "application/soap+xml; charset=utf-8",
                std::chrono::milliseconds delay = {});
    // Replies for the next requests, one each in the order queued, before the standing
    // answer (or silence) takes over again: a first failure and then a success, a batch
    // "in process" and then processed.
    void enqueue(int status, std::string body, std::string contentType = "application/soap+xml; charset=utf-8");
    // Replies written from the request itself (status and body), consulted after the queued
    // replies and before the standing answer; nothing from it leaves the standing answer.
    using Responder = std::function<std::optional<std::pair<int, std::string>>(const Request&)>;
    void respond(Responder responder);
    // Reads each request and never answers (until the client goes or the server stops).
    void silent();
    // Answers 200 with a body that never ends (until the client goes or the server stops).
    void endless();

    std::vector<Request> requests() const;
    // Handshakes that failed (no or untrusted client certificate, client refused us, ...).
    int failedHandshakes() const { return failedHandshakes_; }
    // Connections whose client went away before a reply was sent.
    int abandonedConnections() const { return abandoned_; }

private:
    void run();
    void serve(int fd);
    bool waitFor(int fd, short events);

    TlsListener escuta_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> failedHandshakes_{0};
    std::atomic<int> abandoned_{0};
    mutable std::mutex mutex_;
    bool silent_ = false;
    bool endless_ = false;
    int status_ = 200;
    std::string body_;
    std::string contentType_;
    std::chrono::milliseconds delay_{0};
    struct Reply {
        int status;
        std::string body;
        std::string contentType;
    };
    std::deque<Reply> queued_;
    Responder responder_;
    std::vector<Request> requests_;
    std::thread thread_;
};

}  // namespace qvx::test
