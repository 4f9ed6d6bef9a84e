#pragma once
// The official NF-e schemas as every test reads them: the project's own copy
// (third_party/schemas-nfe, its place compiled in), or the folder QVX_SCHEMAS_DIR names. A test
// never looks beside the checkout: a user's clone has the schemas the CI has.

#include <filesystem>
#include <string>

namespace qvx::test {

// QVX_SCHEMAS_DIR when set and not empty, else the project's copy.
std::string pastaSchemasOficiais();
// The folder when it holds the schemas (nfe_v4.00.xsd), else empty: a QVX_SCHEMAS_DIR that
// names a folder without them.
std::string pastaSchemasSeHouver();
// Makes `destino` (a terminal's NFCe/Schemas, NFe/Schemas, ...) the folder `alvo` (the official
// schemas unless told): a link to it, its parent folders made. A link already there is pointed
// at `alvo` again, even one whose target is gone (a second run in the same folder); a real
// folder already there is left as it is.
void ligaPastaSchemas(const std::filesystem::path& destino, const std::string& alvo = pastaSchemasOficiais());

}  // namespace qvx::test
