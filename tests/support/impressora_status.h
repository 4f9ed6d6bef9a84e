#pragma once
// A network ESC/POS printer on 127.0.0.1 that keeps its side of each connection open (it
// never closes first) and answers the real-time status request (DLE EOT 1) once it has read
// every byte before it. It records, per connection, the bytes of the job (without the
// request), when the request came and when the connection was closed. It can also answer
// off line (cover open) or out of paper, stay silent, greet each connection with bytes of its
// own and then stay silent, answer late, or, at the status request, having read the job,
// reset the connection or close it instead of answering. Plain C++, one thread serving every
// connection with poll.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qvx::test {

class ImpressoraStatus {
public:
    using Relogio = std::chrono::steady_clock;
    enum class Modo { Responde, ForaDeLinha, SemPapel, SaudaECala, Calada, Reinicia, Fecha };
    struct Trabalho {
        std::string bytes;
        std::optional<Relogio::time_point> pedidoStatus;
        std::optional<Relogio::time_point> fechado;  // when the station ended its side
    };

    ImpressoraStatus();
    ~ImpressoraStatus();
    ImpressoraStatus(const ImpressoraStatus&) = delete;
    ImpressoraStatus& operator=(const ImpressoraStatus&) = delete;

    int porta() const { return porta_; }
    std::string nomePorta() const;  // "TCP:127.0.0.1:<port>"

    void modo(Modo m);
    void atrasoResposta(std::chrono::milliseconds atraso);
    // Runs on the printer's thread as each status request arrives, before the answer.
    void aoPedirStatus(std::function<void()> f);

    // Every connection so far (open ones too), in arrival order.
    std::vector<Trabalho> trabalhos() const;
    // Those that carried bytes (activating a printer component opens and closes an empty one).
    std::vector<Trabalho> comBytes() const;
    // Waits until `n` connections were closed by the client, at most `ms`.
    bool esperaFechados(size_t n, int ms) const;
    // Waits until `n` connections that carried bytes were closed by the client, at most `ms`:
    // the printer serves one connection at a time, so a late answer keeps the next ones
    // waiting to be read after the station has long sent them.
    bool esperaComBytes(size_t n, int ms) const;
    // Waits until nothing new arrived (no byte, no connection) for `quieta`, at most `limite`:
    // what a station sent has been read, however loaded the machine.
    bool esperaSemNovidade(std::chrono::milliseconds quieta, std::chrono::milliseconds limite) const;

private:
    void serve();

    int porta_ = 0;
    int fd_ = -1;
    bool parar_ = false;
    Modo modo_ = Modo::Responde;
    std::chrono::milliseconds atraso_{0};
    std::function<void()> aoPedirStatus_;
    mutable std::mutex mutex_;
    mutable std::condition_variable mudou_;
    std::vector<Trabalho> trabalhos_;
    Relogio::time_point novidade_ = Relogio::now();  // the last byte or connection
    std::thread thread_;
};

}  // namespace qvx::test
