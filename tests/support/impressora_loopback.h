#pragma once
// A network receipt printer on 127.0.0.1: it records the bytes of each connection that
// sent any as one job, and answers the real-time status request as an ESC/POS printer does
// (a printer profile with CONTROLEPORTA opens a connection per print), and it can refuse
// connections for a while (as a printer switched off) and accept them again on the same
// port. Plain C++, one thread serving the connections one after the other. That thread alone
// opens and closes the listening socket: closed from another thread while it polls, the
// socket would live on until the poll returns and take one more connection.

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qvx::test {

class ImpressoraLoopback {
public:
    ImpressoraLoopback();
    ~ImpressoraLoopback();
    ImpressoraLoopback(const ImpressoraLoopback&) = delete;
    ImpressoraLoopback& operator=(const ImpressoraLoopback&) = delete;

    int porta() const { return porta_; }
    // "TCP:127.0.0.1:<port>", as a profile names it.
    std::string nomePorta() const;

    // Connections are refused until aceitar(); each returns once the socket is closed or
    // listening again.
    void recusar();
    void aceitar();
    // While on, each connection is accepted and reset at once (a printer rebooting), and
    // no job is recorded. Whether the station's first bytes went out before the reset came
    // back is the machine's timing.
    void derrubar(bool sim);
    // While on, the opening of each connection is answered with a reset (a printer restarting,
    // its port closed meanwhile): the station learns of it before any byte can go out. Returns
    // once that holds.
    void reiniciando(bool sim);

    // The jobs completed so far, in arrival order.
    std::vector<std::string> trabalhos() const;
    // Waits until at least `n` jobs arrived, at most `ms`; whether they did.
    bool esperaTrabalhos(size_t n, int ms) const;
    void limpa();

private:
    bool escuta();
    bool escutando() const;  // under mutex_: whether the port should have its listener
    void serve();
    void aplica(bool aceitando);

    int porta_ = 0;
    // The port held bound, never listening, from the first moment to the printer's end: while
    // the printer refuses (no listener) a connection is refused, and the port cannot go to
    // some other program's connection before the printer listens on it again.
    int reserva_ = -1;
    int fd_ = -1;
    bool parar_ = false;
    bool aceitando_ = true;  // what the test asked for; fd_ follows it in the serving thread
    bool derrubando_ = false;
    bool reiniciando_ = false;  // the listener closed: each opening answered with a reset
    mutable std::mutex mutex_;
    mutable std::condition_variable chegou_;
    std::condition_variable aplicado_;
    std::vector<std::string> trabalhos_;
    std::thread thread_;
};

}  // namespace qvx::test
