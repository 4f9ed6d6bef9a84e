#pragma once
// A document as its list of element paths with their values, for comparing a document with
// its rewriting: "/CFe[1]/infCFe[1]/@Id=CFe3524...", "/CFe[1]/infCFe[1]/ide[1]/cUF[1]=35".
// Whitespace between elements and the order of attributes do not count; namespace
// declarations are left out.

#include <string>
#include <string_view>
#include <vector>

namespace qvx::test {

// The paths below the first element named `raiz` (the document's root when empty), sorted.
// A text that is not well formed gives one entry that says so.
std::vector<std::string> CaminhosEValores(std::string_view xml, std::string_view raiz = {});

// The entries only one of the lists holds, each marked "-" (first list) or "+" (second);
// empty when both list the same paths and values.
std::string DiferencasDeCaminhos(const std::vector<std::string>& antes, const std::vector<std::string>& depois);

}  // namespace qvx::test
