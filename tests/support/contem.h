#pragma once
// Whether a text holds a piece: the tests' checks of generated documents and answers.

#include <string>
#include <string_view>

namespace qvx::test {

inline bool contem(const std::string& texto, std::string_view trecho) { return texto.find(trecho) != std::string::npos; }

}  // namespace qvx::test
