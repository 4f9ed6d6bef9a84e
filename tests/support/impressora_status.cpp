/*
 * Plays a network printer whose behaviour a test can switch while it runs. One thread polls the
 * listening socket and the open connections, gathers what each sends, and reacts to its first
 * status request according to the current mode. Records, mode and callback are shared with the
 * test under mutex_, and mudou_ wakes the waiting methods when bytes arrive or a connection ends.
 * The sockets of ended connections are held until destruction.
 */
#include "support/impressora_status.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <algorithm>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace qvx::test {
namespace {

const std::string kPedidoStatus("\x10\x04\x01", 3);
// The answers to DLE EOT 1: fixed bits 1 and 4 set; bit 2 the drawer, bit 3 off line, bit 5
// waiting for the paper to be put back.
const char kStatusOnline = 0x16;
// Built on the online answer: 0x16 plus bit 3 (0x08) gives 0x1e, and bit 5 (0x20) on top gives
// 0x3e.
const char kStatusForaDeLinha = 0x1e;
const char kStatusSemPapel = 0x3e;
// What a printer with automatic status back sends as a connection opens: no answer to DLE EOT 1.
const std::string kSaudacao("\x14\x00\x00\x0f", 4);

std::optional<char> respostaDoModo(ImpressoraStatus::Modo m)
{
    switch (m) {
    case ImpressoraStatus::Modo::Responde: return kStatusOnline;
    case ImpressoraStatus::Modo::ForaDeLinha: return kStatusForaDeLinha;
    case ImpressoraStatus::Modo::SemPapel: return kStatusSemPapel;
    // The remaining modes have no answer byte; serve() closes the connection for two of them and
    // says nothing for the others.
    default: return std::nullopt;
    }
}

}  // namespace

ImpressoraStatus::ImpressoraStatus()
{
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // The port is left at zero, so the system picks a free one and getsockname reads it back into
    // a. Listening starts before the thread does, so a client may connect as soon as the
    // constructor returns.
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd_, 16) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throw std::runtime_error("impressora de teste: porta indisponível");
    porta_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
}

ImpressoraStatus::~ImpressoraStatus()
{
    {
        std::lock_guard l(mutex_);
        parar_ = true;
    }
    // The thread still polls fd_ until it sees parar_, so the socket is closed only after the
    // join. A poll with no traffic delays that by at most about 20 ms.
    thread_.join();
    ::close(fd_);
}

std::string ImpressoraStatus::nomePorta() const { return "TCP:127.0.0.1:" + std::to_string(porta_); }

void ImpressoraStatus::modo(Modo m)
{
    std::lock_guard l(mutex_);
    modo_ = m;
}

void ImpressoraStatus::atrasoResposta(std::chrono::milliseconds atraso)
{
    std::lock_guard l(mutex_);
    atraso_ = atraso;
}

void ImpressoraStatus::aoPedirStatus(std::function<void()> f)
{
    std::lock_guard l(mutex_);
    aoPedirStatus_ = std::move(f);
}

std::vector<ImpressoraStatus::Trabalho> ImpressoraStatus::trabalhos() const
{
    std::lock_guard l(mutex_);
    return trabalhos_;
}

std::vector<ImpressoraStatus::Trabalho> ImpressoraStatus::comBytes() const
{
    std::vector<Trabalho> r;
    // Works on the copy trabalhos() returns, so the mutex is not held while filtering.
    for (const Trabalho& t : trabalhos())
        if (!t.bytes.empty())
            r.push_back(t);
    return r;
}

bool ImpressoraStatus::esperaFechados(size_t n, int ms) const
{
    std::unique_lock l(mutex_);
    return mudou_.wait_for(l, std::chrono::milliseconds(ms), [&] {
        size_t fechados = 0;
        // fechado is also set when serve() itself resets or closes the connection, so those count
        // too.
        for (const Trabalho& t : trabalhos_)
            fechados += t.fechado.has_value();
        return fechados >= n;
    });
}

bool ImpressoraStatus::esperaComBytes(size_t n, int ms) const
{
    std::unique_lock l(mutex_);
    return mudou_.wait_for(l, std::chrono::milliseconds(ms), [&] {
        size_t lidos = 0;
        for (const Trabalho& t : trabalhos_)
            lidos += !t.bytes.empty() && t.fechado.has_value();
        return lidos >= n;
    });
}

bool ImpressoraStatus::esperaSemNovidade(std::chrono::milliseconds quieta, std::chrono::milliseconds limite) const
{
    const auto fim = Relogio::now() + limite;
    std::unique_lock l(mutex_);
    for (;;) {
        const auto agora = Relogio::now();
        if (agora - novidade_ >= quieta)
            return true;
        if (agora >= fim)
            return false;
        // Sleeps until the quiet period could end or the limit falls. A new connection moves
        // novidade_ without notifying, which is harmless: the loop reads it again after each
        // wake-up and extends the wait.
        mudou_.wait_until(l, std::min(fim, novidade_ + quieta));
    }
}

void ImpressoraStatus::serve()
{
    struct Cliente {
        int fd;
        size_t trabalho;
        std::string lido;
    };
    std::vector<Cliente> clientes;
    std::vector<int> mantidos;  // connections the station ended: this side stays open
    for (;;) {
        {
            std::lock_guard l(mutex_);
            if (parar_)
                break;
        }
        std::vector<pollfd> p{{fd_, POLLIN, 0}};
        // Entry i of p belongs to clientes[i - 1], entry 0 being the listener. A client accepted
        // below goes at the end, beyond p, and is first read in the next round.
        for (const Cliente& c : clientes)
            p.push_back({c.fd, POLLIN, 0});
        if (::poll(p.data(), p.size(), 20) <= 0)
            continue;
        if (p[0].revents & POLLIN) {
            const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) {
                std::lock_guard l(mutex_);
                if (modo_ == Modo::SaudaECala)
                    ::send(c, kSaudacao.data(), kSaudacao.size(), MSG_NOSIGNAL);
                trabalhos_.push_back({});
                novidade_ = Relogio::now();
                clientes.push_back({c, trabalhos_.size() - 1, {}});
            }
        }
        for (size_t i = 1; i < p.size(); ++i) {
            if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            Cliente& c = clientes[i - 1];
            char buf[4096];
            const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
            if (n <= 0) {
                mantidos.push_back(c.fd);  // a printer that never closes its side first
                std::lock_guard l(mutex_);
                trabalhos_[c.trabalho].fechado = Relogio::now();
                c.fd = -1;
                mudou_.notify_all();
                continue;
            }
            c.lido.append(buf, size_t(n));
            const size_t pedido = c.lido.find(kPedidoStatus);
            std::function<void()> antes;
            std::chrono::milliseconds atraso{0};
            std::optional<char> resposta;
            Modo modo = Modo::Responde;
            {
                std::lock_guard l(mutex_);
                Trabalho& t = trabalhos_[c.trabalho];
                // With no request yet, pedido is npos and everything read is kept. The search
                // covers the whole text because a request may arrive split: after "AB" and its
                // first byte, bytes holds three characters, and once the other two come it shrinks
                // back to "AB".
                t.bytes = c.lido.substr(0, pedido);
                novidade_ = Relogio::now();
                // Only the first request of a connection is acted upon. On later reads antes and
                // resposta stay empty and modo stays Responde, so nothing below happens again.
                if (pedido != std::string::npos && !t.pedidoStatus) {
                    t.pedidoStatus = Relogio::now();
                    resposta = respostaDoModo(modo_);
                    modo = modo_;
                    antes = aoPedirStatus_;
                    atraso = atraso_;
                }
                mudou_.notify_all();
            }
            if (pedido == std::string::npos)
                continue;
            // Called without the mutex, so the callback may use this object's public methods. The
            // mode and delay were already copied, so changing them there affects later requests,
            // not this one.
            if (antes)
                antes();
            if (modo == Modo::Reinicia || modo == Modo::Fecha) {
                if (modo == Modo::Reinicia) {
                    // Lingering for zero seconds makes the close send a reset instead of an
                    // orderly end.
                    linger z{1, 0};
                    ::setsockopt(c.fd, SOL_SOCKET, SO_LINGER, &z, sizeof z);
                }
                ::close(c.fd);  // the job read, the request left unanswered
                std::lock_guard l(mutex_);
                trabalhos_[c.trabalho].fechado = Relogio::now();
                c.fd = -1;
                mudou_.notify_all();
                continue;
            }
            if (resposta) {
                // The delay holds up the single thread, so other connections are not read
                // meanwhile.
                std::this_thread::sleep_for(atraso);
                ::send(c.fd, &*resposta, 1, MSG_NOSIGNAL);
            }
        }
        // Ended clients were only marked with -1, because erasing them inside the loop would break
        // the pairing with p.
        std::erase_if(clientes, [](const Cliente& c) { return c.fd < 0; });
    }
    for (const Cliente& c : clientes)
        ::close(c.fd);
    for (int fd : mantidos)
        ::close(fd);
}

}  // namespace qvx::test
