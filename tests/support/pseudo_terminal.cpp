/*
 * Opens a pseudo-terminal pair and keeps the slave end open until destruction, while the master
 * can be closed earlier.
 */
#include "support/pseudo_terminal.h"

#include <pty.h>
#include <stdexcept>
#include <unistd.h>

namespace qvx::test {

PseudoTerminal::PseudoTerminal()
{
    char nome[128];
    if (::openpty(&mestre_, &escravo_, nome, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty falhou");
    porta_ = nome;
}

PseudoTerminal::~PseudoTerminal()
{
    fecharMestre();
    ::close(escravo_);
}

void PseudoTerminal::fecharMestre()
{
    if (mestre_ >= 0)
        ::close(mestre_);
    // Marks it closed, so the destructor's call after a test's own closes nothing.
    mestre_ = -1;
}

void PseudoTerminal::escrever(const std::string& bytes)
{
    // A partial write throws too; nothing is retried.
    if (::write(mestre_, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
        throw std::runtime_error("escrita no pseudo-terminal falhou");
}

}  // namespace qvx::test
