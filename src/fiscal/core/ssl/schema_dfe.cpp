/*
 * Turns a schema file name into its enumeration member by cutting the name, adding the prefix and
 * searching a table whose positions are the enumeration values.
 */
#include "fiscal/core/ssl/schema_dfe.h"

#include <stdexcept>
#include <string>

#include "fiscal/core/texto_util.h"

namespace qvx {
namespace {

// In the order of the members.
constexpr std::string_view kNomes[] = {
    "schresNFe", "schresEvento", "schprocNFe", "schprocEventoNFe", "schresCTe",
    "schprocCTe", "schprocCTeOS", "schprocEventoCTe", "schresMDFe", "schprocMDFe",
    "schprocEventoMDFe", "schresBPe", "schprocBPe", "schprocEventoBPe",
};
// Catches a missing or extra name, but not two names swapped: their order must be kept by hand.
static_assert(std::size(kNomes) == schprocEventoBPe + 1, "one name per schema");

}  // namespace

TSchemaDFe StrToSchemaDFe(std::string_view s)
{
    // Without a "_" find gives npos and the whole text is taken. "procNFe_v4.00.xsd" becomes
    // "procNFe", then "schprocNFe", which is found at index 2.
    std::string nome(s.substr(0, s.find('_')));
    if (nome.compare(0, 3, "sch") != 0)
        nome = "sch" + nome;
    for (std::size_t i = 0; i < std::size(kNomes); ++i)
        if (SameTextAscii(nome, kNomes[i]))
            return static_cast<TSchemaDFe>(i);
    throw std::runtime_error("\"" + nome + "\" não é um valor TSchemaDFe válido.");
}

}  // namespace qvx
