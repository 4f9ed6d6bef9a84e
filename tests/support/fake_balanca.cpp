/*
 * A background thread reads the terminal's master end, keeps the bytes and reacts to each ENQ,
 * while the test thread changes the reaction through setters. The mutex guards the answer, the
 * received bytes and the switch-off flag.
 */
#include "support/fake_balanca.h"

#include <cstdio>
#include <poll.h>
#include <unistd.h>

namespace qvx::test {

// servidor_ is declared last, so the terminal, mutex and flags already exist when the thread
// starts using them.
FakeBalanca::FakeBalanca() : servidor_([this] { servir(); }) {}

FakeBalanca::~FakeBalanca()
{
    parar_ = true;
    servidor_.join();
}

std::string FakeBalanca::quadro(const std::string& campo) { return "\x02" + campo + "\x03"; }

std::string FakeBalanca::peso(int gramas)
{
    char campo[16];
    std::snprintf(campo, sizeof campo, "%05d", gramas);
    return quadro(campo);
}

void FakeBalanca::responder(const std::string& resposta)
{
    std::lock_guard trava(mutex_);
    resposta_ = resposta;
}

void FakeBalanca::desligarNoPedido()
{
    std::lock_guard trava(mutex_);
    desligarNoPedido_ = true;
}

std::string FakeBalanca::recebido() const
{
    std::lock_guard trava(mutex_);
    return recebido_;
}

void FakeBalanca::servir()
{
    while (!parar_ && pty_.mestre() >= 0) {
        pollfd p{pty_.mestre(), POLLIN, 0};
        // The 20 ms timeout lets the loop look at parar_ again, so the destructor's join ends even
        // when no bytes arrive.
        if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN))
            continue;
        char bytes[256];
        const ssize_t n = ::read(pty_.mestre(), bytes, sizeof bytes);
        if (n <= 0)
            continue;
        std::lock_guard trava(mutex_);
        for (ssize_t i = 0; i < n; ++i) {
            recebido_ += bytes[i];
            if (bytes[i] != '\x05')
                continue;
            if (desligarNoPedido_) {
                pty_.fecharMestre();
                return;
            }
            if (!resposta_.empty())
                pty_.escrever(resposta_);
        }
    }
}

}  // namespace qvx::test
