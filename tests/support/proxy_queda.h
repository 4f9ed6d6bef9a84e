#pragma once
// The database server's address on 127.0.0.1 in front of the test server's socket, that can
// drop off the network for a while: `cai()` cuts every connection through it and from then
// on takes new ones without ever answering (as a server machine that stopped answering does,
// so a connect waits for its time-out); `volta()` passes them to the server again.

#include <atomic>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/escuta_local.h"

namespace qvx::test {

class ProxyQueda {
public:
    explicit ProxyQueda(std::string socketServidor)
        : destino_(std::move(socketServidor)), escuta_(escutaLocal(porta_))
    {
        aceita_ = std::thread([this] { aceita(); });
    }
    ~ProxyQueda()
    {
        fim_ = true;
        ::shutdown(escuta_, SHUT_RDWR);
        aceita_.join();
        for (std::thread& t : pontes_)
            t.join();
        ::close(escuta_);
        fechaRetidas();
    }
    ProxyQueda(const ProxyQueda&) = delete;
    ProxyQueda& operator=(const ProxyQueda&) = delete;

    int porta() const { return porta_; }
    // The connections taken since the last `cai()` without an answer: each a try to reach the
    // server while it was out of reach.
    int tentativasRetidas()
    {
        const std::lock_guard g(retidasMutex_);
        return int(retidas_.size());
    }

    void cai()
    {
        fora_ = true;
        ++geracao_;  // the bridges of the earlier generation close their two ends
        // each bridge sees it within its turn; a minute is only the give-up point
        for (int i = 0; i < 12000 && pontesAbertas_ > 0; ++i)
            ::usleep(5000);
    }
    void volta()
    {
        fechaRetidas();
        fora_ = false;
    }

private:
    void aceita()
    {
        while (!fim_) {
            pollfd p{escuta_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int cliente = ::accept(escuta_, nullptr, nullptr);
            if (cliente < 0)
                continue;
            if (fora_) {
                const std::lock_guard g(retidasMutex_);
                retidas_.push_back(cliente);  // taken, never answered
                continue;
            }
            const int servidor = conectaSocketUnix(destino_);
            if (servidor < 0) {
                ::close(cliente);
                continue;
            }
            ++pontesAbertas_;
            pontes_.emplace_back([this, cliente, servidor, g = geracao_.load()] { ponte(cliente, servidor, g); });
        }
    }

    void ponte(int cliente, int servidor, int geracao)
    {
        char buf[16384];
        while (!fim_ && geracao_ == geracao) {
            pollfd p[2] = {{cliente, POLLIN, 0}, {servidor, POLLIN, 0}};
            if (::poll(p, 2, 20) <= 0)
                continue;
            bool aberta = true;
            for (int k = 0; k < 2 && aberta; ++k) {
                if (!(p[k].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t n = ::read(p[k].fd, buf, sizeof buf);
                aberta = n > 0 && ::send(p[1 - k].fd, buf, size_t(n), MSG_NOSIGNAL) == n;
            }
            if (!aberta)
                break;
        }
        ::close(cliente);
        ::close(servidor);
        --pontesAbertas_;
    }

    void fechaRetidas()
    {
        const std::lock_guard g(retidasMutex_);
        for (int s : retidas_)
            ::close(s);
        retidas_.clear();
    }

    std::string destino_;
    int porta_ = 0;
    int escuta_ = -1;
    std::atomic<bool> fim_{false};
    std::atomic<bool> fora_{false};
    std::atomic<int> geracao_{0};
    std::atomic<int> pontesAbertas_{0};
    std::mutex retidasMutex_;
    std::vector<int> retidas_;
    std::thread aceita_;
    std::vector<std::thread> pontes_;  // touched by the accepting thread only, until it ends
};

}  // namespace qvx::test
