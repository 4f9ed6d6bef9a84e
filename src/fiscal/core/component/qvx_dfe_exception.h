#pragma once
// The exception the fiscal framework raises for its own errors (the fiscal core, NF-e, SAT). It
// carries only its message, in Portuguese, unchanged.

#include <stdexcept>
#include <string>
#include <utility>

namespace qvx {

class EQvxDFeException : public std::runtime_error {
public:
    explicit EQvxDFeException(const std::string& msg) : std::runtime_error(msg) {}

    static EQvxDFeException Create(const std::string& msg) { return EQvxDFeException(msg); }
    // Used where a message that was already logged is raised again.
    static EQvxDFeException CreateDef(const std::string& msg) { return EQvxDFeException(msg); }
};

// Raised by the crypto back ends when a certificate's private key cannot be exported.
class EQvxDFeExceptionNoPrivateKey : public EQvxDFeException {
public:
    using EQvxDFeException::EQvxDFeException;
};

// A reply outside 2xx: the message shows its first lines, RespostaCompleta keeps the whole
// body (up to the transfer's limit) for the log.
class EQvxDFeErroHTTP : public EQvxDFeException {
public:
    EQvxDFeErroHTTP(const std::string& msg, std::string resposta)
        : EQvxDFeException(msg), RespostaCompleta(std::move(resposta))
    {
    }
    std::string RespostaCompleta;
};

}  // namespace qvx
