#pragma once
// Reader of the XML of one NF-e or NFC-e (layouts 2.00, 3.10 and 4.00), bare or processed
// (nfeProc), into the document tree. The text is parsed once and cut into its parts
// (partes_nfe.h): the document's groups are read from the infNFe alone, the signature from
// the Signature that references it, the protocol from protNFe's infProt. Each part is read
// with the framework's reader: each group is cut out by its tags and each element read by
// name, the first occurrence in the group winning. It is lenient with what is missing and
// stops only on a text that is no single NF-e, a document without Id or version, or a value
// that cannot be converted.

#include <string>

#include "fiscal/core/xml/leitor.h"
#include "fiscal/nfe/model/nfe.h"
#include "fiscal/nfe/xml/partes_nfe.h"

namespace qvx {

class TNFeR {
public:
    explicit TNFeR(TNFe& AOwner) : FNFe(AOwner) {}

    TLeitor Leitor;  // Leitor.Arquivo holds the text to read
    // A text from outside (a supplier's file) is split with the stricter rules of TOrigemNFe.
    TOrigemNFe Origem = TOrigemNFe::Leitura;

    TNFe& NFe() { return FNFe; }

    // Reads Leitor.Arquivo into the tree; true. Failures raise (EQvxDFeException for a text
    // that is no single NF-e, std::runtime_error for a missing Id or version, std::invalid_argument for a value that cannot be converted)
    // and leave the tree exactly as it was before the call: the reading works on a copy
    // that replaces the tree only when it is complete.
    bool LerXml();
    // The parts of the text last read.
    const PartesNFe& Partes() const { return FPartes; }

private:
    TNFe& FNFe;
    PartesNFe FPartes;
};

}  // namespace qvx
