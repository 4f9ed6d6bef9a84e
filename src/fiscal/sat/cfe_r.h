#pragma once
// The CF-e reader: reads CF-e XML in the writer's layout into a document. Its main use is
// the complete CF-e that the device returns after a sale, which replaces the document the
// sale was built in; it also reads CF-e files stored earlier, and the sale-data form, which
// it adds to the document field by field without clearing it.
//
// It scans the text with the framework's string reader, not with an XML parser: groups are
// cut out by tag, fields picked out of them by name, anything absent reads as empty.

#include <string>
#include <string_view>

#include "fiscal/core/amount.h"
#include "fiscal/core/xml/leitor.h"
#include "fiscal/sat/cfe.h"

namespace qvx::cfe {

class TCFeR {
public:
    explicit TCFeR(TCFe& AOwner) : CFe(AOwner) {}

    TLeitor Leitor;  // Arquivo holds the text to read
    TCFe& CFe;       // not owned

    // Reads Leitor.Arquivo into the document; true. An item number that is not a whole
    // number raises EQvxDFeException, with the items before it already read.
    bool LerXml();

private:
    void LerInfCFe();
    void LerIdentificacao();
    void LerEmit();
    void LerDest();
    void LerEntrega();
    void LerDet();
    void LerItem(const std::string& texto);
    void LerProd(TProd& Prod);
    void LerImposto(TImposto& Imposto);
    void LerTotal();
    void LerPgto();
    void LerInfAdic();
    void LerObsFiscoDocumento();

    // The fields of the current group.
    std::string texto(std::string_view tag) const;
    int inteiro(std::string_view tag) const;
    Amount valor(std::string_view tag) const;

    bool Layout008() const;

    char FAspas = '"';  // quote of the document's attributes
};

}  // namespace qvx::cfe
