#pragma once
// The error of the SAT component and its drivers. It carries its message, in Portuguese,
// unchanged.

#include <stdexcept>
#include <string>

namespace qvx {

class EQvxSATErro : public std::runtime_error {
public:
    explicit EQvxSATErro(const std::string& msg) : std::runtime_error(msg) {}
};

}  // namespace qvx
