#pragma once
// A full disk while a file is written: the writing runs in a child process whose files
// cannot grow past a few bytes, so every write past them fails as on a full disk (EFBIG).
// Plain C++, for the tests with and without Qt.

#include <functional>
#include <string>

namespace qvx::test {

// Fewer bytes than any file the tests write under the limit.
constexpr long kLimiteDiscoCheio = 64;

// The reason the whole-file writer gives for that failure.
inline const std::string kMotivoDiscoCheio = "o arquivo passaria do tamanho máximo permitido (disco cheio?)";

// Runs `gravar` in the child and returns the message of the exception it ended with, or
// "(sem erro)" when it returned normally.
std::string mensagemComDiscoCheio(const std::function<void()>& gravar);

}  // namespace qvx::test
