#pragma once
// Schema names of the documents returned by the distribution service.

#include <string_view>

namespace qvx {

enum TSchemaDFe : int {
    schresNFe, schresEvento, schprocNFe, schprocEventoNFe, schresCTe, schprocCTe, schprocCTeOS,
    schprocEventoCTe, schresMDFe, schprocMDFe, schprocEventoMDFe, schresBPe, schprocBPe, schprocEventoBPe
};

// The member named by the text before the first "_" with "sch" in front (unless it begins
// with "sch"), letter case ignored: "resNFe_v1.01.xsd" gives schresNFe. Any other name
// raises std::runtime_error: the name in double quotes + " não é um valor TSchemaDFe válido.".
TSchemaDFe StrToSchemaDFe(std::string_view s);

}  // namespace qvx
