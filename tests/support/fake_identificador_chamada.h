#pragma once
// A caller-ID modem on a pseudo-terminal: each call is announced as the number, "E" and a
// line end, written at once.

#include <string>

#include "support/pseudo_terminal.h"

namespace qvx::test {

class FakeIdentificadorChamada {
public:
    const std::string& porta() const { return pty_.porta(); }
    int escravo() const { return pty_.escravo(); }
    void anunciar(const std::string& numero) { pty_.escrever(numero + "E\r\n"); }

private:
    PseudoTerminal pty_;
};

}  // namespace qvx::test
