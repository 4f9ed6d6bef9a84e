#pragma once
// A scale on a pseudo-terminal that speaks the ENQ/STX exchange: for every ENQ it receives it
// writes the answer it was given (a weight frame, an error frame, garbage), or nothing, or
// goes away. A thread of its own serves it while the test reads.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "support/pseudo_terminal.h"

namespace qvx::test {

class FakeBalanca {
public:
    FakeBalanca();
    ~FakeBalanca();

    const std::string& porta() const { return pty_.porta(); }
    int escravo() const { return pty_.escravo(); }

    // STX + the five characters + ETX.
    static std::string quadro(const std::string& campo);
    // The grams as the five digits of a frame: 1250 is "\x02" "01250" "\x03".
    static std::string peso(int gramas);

    // The answer to each ENQ from now on; empty: the scale stays silent.
    void responder(const std::string& resposta);
    // At the next ENQ the device goes away instead of answering.
    void desligarNoPedido();
    // Everything the program sent so far.
    std::string recebido() const;

private:
    void servir();

    PseudoTerminal pty_;
    mutable std::mutex mutex_;
    std::string resposta_;
    std::string recebido_;
    bool desligarNoPedido_ = false;
    std::atomic<bool> parar_{false};
    std::thread servidor_;
};

}  // namespace qvx::test
