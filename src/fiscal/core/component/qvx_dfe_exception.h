#pragma once
// The exception the fiscal framework raises for its own errors (the fiscal core, NF-e, SAT). It
// carries only its message, in Portuguese, unchanged.

#include <stdexcept>
#include <string>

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

}  // namespace qvx
