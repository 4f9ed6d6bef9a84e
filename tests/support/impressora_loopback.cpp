#include "support/impressora_loopback.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace qvx::test {

ImpressoraLoopback::ImpressoraLoopback()
{
    if (!escuta())
        throw std::runtime_error("loopback printer: cannot listen");
    thread_ = std::thread([this] { serve(); });
}

ImpressoraLoopback::~ImpressoraLoopback()
{
    {
        std::lock_guard<std::mutex> l(mutex_);
        parar_ = true;
    }
    thread_.join();
    if (fd_ >= 0)
        ::close(fd_);
    if (reserva_ >= 0)
        ::close(reserva_);
}

std::string ImpressoraLoopback::nomePorta() const { return "TCP:127.0.0.1:" + std::to_string(porta_); }

namespace {

// A socket bound to 127.0.0.1:`porta` (0: a port the system chooses) that others of this
// process may bind too (SO_REUSEPORT); -1 when it cannot.
int ligadaAoLoopback(int porta)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int sim = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &sim, sizeof sim);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(porta));
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

}  // namespace

// Listens on porta_, which the system chose the first time and reserva_ holds since; false when
// the port cannot be taken.
bool ImpressoraLoopback::escuta()
{
    if (reserva_ < 0) {
        reserva_ = ligadaAoLoopback(0);
        if (reserva_ < 0)
            return false;
        sockaddr_in a{};
        socklen_t len = sizeof a;
        ::getsockname(reserva_, reinterpret_cast<sockaddr*>(&a), &len);
        porta_ = ntohs(a.sin_port);
    }
    const int fd = ligadaAoLoopback(porta_);
    if (fd < 0 || ::listen(fd, 64) != 0) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void ImpressoraLoopback::recusar() { aplica(false); }

void ImpressoraLoopback::aceitar() { aplica(true); }

void ImpressoraLoopback::derrubar(bool sim)
{
    std::lock_guard<std::mutex> l(mutex_);
    derrubando_ = sim;
}

void ImpressoraLoopback::reiniciando(bool sim)
{
    std::unique_lock<std::mutex> l(mutex_);
    reiniciando_ = sim;
    aplicado_.wait(l, [&] { return (fd_ >= 0) == escutando(); });
}

void ImpressoraLoopback::aplica(bool aceitando)
{
    std::unique_lock<std::mutex> l(mutex_);
    aceitando_ = aceitando;
    aplicado_.wait(l, [&] { return (fd_ >= 0) == escutando(); });
}

bool ImpressoraLoopback::escutando() const { return aceitando_ && !reiniciando_; }

void ImpressoraLoopback::serve()
{
    for (;;) {
        int fd = -1;
        {
            std::lock_guard<std::mutex> l(mutex_);
            if (parar_)
                return;
            if (!escutando() && fd_ >= 0) {
                ::close(fd_);
                fd_ = -1;
            } else if (escutando() && fd_ < 0) {
                escuta();
            }
            if ((fd_ >= 0) == escutando())
                aplicado_.notify_all();
            fd = fd_;
        }
        if (fd < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const int c = ::accept(fd, nullptr, nullptr);
        if (c < 0)
            continue;
        bool derruba = false;
        {
            // read once the connection is there: a test that switched it off before
            // connecting gets a sound printer
            std::lock_guard<std::mutex> l(mutex_);
            derruba = derrubando_;
        }
        if (derruba) {
            const linger zero{1, 0};
            ::setsockopt(c, SOL_SOCKET, SO_LINGER, &zero, sizeof zero);
            ::close(c);
            continue;
        }
        std::string job;
        char buf[8192];
        for (;;) {
            pollfd pc{c, POLLIN, 0};
            if (::poll(&pc, 1, 5000) <= 0)
                break;
            const ssize_t n = ::read(c, buf, sizeof buf);
            if (n <= 0)
                break;
            job.append(buf, size_t(n));
            // as an ESC/POS printer, it answers the real-time status request (DLE EOT 1) once
            // it has read what came before it, and prints nothing of the request
            const std::string pedido("\x10\x04\x01", 3);
            if (const size_t i = job.find(pedido); i != std::string::npos) {
                job.erase(i, pedido.size());
                const char online = 0x16;
                ::send(c, &online, 1, MSG_NOSIGNAL);
            }
        }
        ::close(c);
        if (job.empty())
            continue;  // a connection that only tried the printer (a port opened and closed)
        std::lock_guard<std::mutex> l(mutex_);
        trabalhos_.push_back(std::move(job));
        chegou_.notify_all();
    }
}

std::vector<std::string> ImpressoraLoopback::trabalhos() const
{
    std::lock_guard<std::mutex> l(mutex_);
    return trabalhos_;
}

bool ImpressoraLoopback::esperaTrabalhos(size_t n, int ms) const
{
    std::unique_lock<std::mutex> l(mutex_);
    return chegou_.wait_for(l, std::chrono::milliseconds(ms), [&] { return trabalhos_.size() >= n; });
}

void ImpressoraLoopback::limpa()
{
    std::lock_guard<std::mutex> l(mutex_);
    trabalhos_.clear();
}

}  // namespace qvx::test
