#pragma once
// A TCP forwarder on 127.0.0.1 in front of the test server's socket that can stop forwarding
// one direction, the other or both, without closing anything: the kernel still takes and
// acknowledges the bytes, as a server whose processes hang or a proxy that stopped passing
// data does, so keepalives see a healthy peer. New connections made meanwhile are held the
// same way. `volta()` forwards again what was held. `atrasaNovas(ms)` makes every new
// connection wait that long before anything of it is forwarded, as a server at its limit of
// processes, or on a machine out of breath, opens sessions late.

#include <atomic>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/escuta_local.h"

namespace qvx::test {

class ProxyCalado {
public:
    enum Sentido { AoServidor = 1, AoCliente = 2, Ambos = 3 };

    explicit ProxyCalado(std::string socketServidor)
        : destino_(std::move(socketServidor)), escuta_(escutaLocal(porta_))
    {
        aceita_ = std::thread([this] { aceita(); });
    }
    ~ProxyCalado()
    {
        fim_ = true;
        ::shutdown(escuta_, SHUT_RDWR);
        aceita_.join();
        for (std::thread& t : pontes_)
            t.join();
        ::close(escuta_);
    }
    ProxyCalado(const ProxyCalado&) = delete;
    ProxyCalado& operator=(const ProxyCalado&) = delete;

    int porta() const { return porta_; }
    // Returns once every bridge has seen it (each waits at most 20 ms per turn).
    void para(Sentido s)
    {
        parado_ = int(s);
        ::usleep(100000);
    }
    void volta() { parado_ = 0; }
    void atrasaNovas(int ms) { atraso_ = ms; }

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
            const int servidor = conectaSocketUnix(destino_);
            if (servidor < 0) {
                ::close(cliente);
                continue;
            }
            const int atraso = atraso_;
            pontes_.emplace_back([this, cliente, servidor, atraso] {
                ::usleep(useconds_t(atraso) * 1000);
                ponte(cliente, servidor);
            });
        }
    }

    // Reads a side only while its direction forwards: what is not read stays in the socket.
    void ponte(int cliente, int servidor)
    {
        char buf[16384];
        while (!fim_) {
            const int parado = parado_;
            pollfd p[2] = {{cliente, short((parado & AoServidor) ? 0 : POLLIN), 0},
                           {servidor, short((parado & AoCliente) ? 0 : POLLIN), 0}};
            if (::poll(p, 2, 20) <= 0)
                continue;
            bool aberta = true;
            bool passou = false;
            for (int k = 0; k < 2 && aberta; ++k) {
                if ((parado & (k == 0 ? AoServidor : AoCliente)) || !(p[k].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                passou = true;
                const ssize_t n = ::read(p[k].fd, buf, sizeof buf);
                aberta = n > 0 && ::send(p[1 - k].fd, buf, size_t(n), MSG_NOSIGNAL) == n;
            }
            if (!aberta)
                break;
            if (!passou)
                ::usleep(20000);  // a side hung up while its direction is held
        }
        ::close(cliente);
        ::close(servidor);
    }

    std::string destino_;
    int porta_ = 0;
    int escuta_ = -1;
    std::atomic<bool> fim_{false};
    std::atomic<int> parado_{0};
    std::atomic<int> atraso_{0};
    std::thread aceita_;
    std::vector<std::thread> pontes_;  // touched by the accepting thread only, until it ends
};

}  // namespace qvx::test
