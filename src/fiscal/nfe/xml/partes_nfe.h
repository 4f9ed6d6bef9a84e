#pragma once
// One NF-e text (bare NFe, or processed: nfeProc / procNFe with its protNFe) parsed once by
// libxml2 without network, DTD or entity expansion, its comments and processing instructions
// dropped (but from the NFe its signature is verified on), and cut into the serialisations of its parts. The reader, the signature check and
// the certificate check all work on these, so that what is read is what was signed: a copy
// of the document hidden in a comment, a processing instruction or a second NFe cannot be
// the one read while the genuine one is the one verified.

#include <string>
#include <string_view>
#include <vector>

#include "fiscal/core/component/qvx_dfe_exception.h"

namespace qvx {

// A text that libxml2 does not take as XML at all (not well formed, or with a DTD).
class EXmlMalFormado : public EQvxDFeException {
public:
    using EQvxDFeException::EQvxDFeException;
};

struct PartesNFe {
    // The NFe element as a document of its own: what its signature is verified on. The one part
    // that keeps the processing instructions, which the signature's canonical form covers.
    std::string nfe;
    // The infNFe element: every figure of the document is read from it. For a document from
    // outside, the bytes its signature's reference digests (canonical, read from `nfe`) less
    // the processing instructions among them, which `infNFeAssinado` keeps: what the verifier
    // reports it covered is compared with that.
    std::string infNFe;
    std::string infNFeAssinado;
    std::string assinatura;   // the Signature of NFe that references infNFe; empty when there is none
    std::string suplemento;   // infNFeSupl, empty when absent
    std::string protocolo;    // protNFe's infProt, empty when there is no protocol
    // The X509Certificate texts of that Signature, and the DigestValue of its reference.
    std::vector<std::string> certificados;
    std::string digestValue;
};

// How much a text is trusted. A document from outside (a supplier's file) is also refused for
// what a genuine one never has: a text past the limits of a fiscal document (not UTF-8, a DTD,
// an element with many attributes, too deep), a namespace name the writer could not write back,
// a root other than NFe or nfeProc of the NF-e namespace, its parts in another namespace, or a
// signature that is not the one of the fiscal profile over its infNFe.
enum class TOrigemNFe { Leitura, DeFora };

// The parts of `xml` (UTF-8). Raises EXmlMalFormado when the text is not well formed or
// carries a DTD, and EQvxDFeException with the reason in Portuguese when it holds no infNFe, or
// holds a second NFe, infNFe, protNFe, or Signature element in its NFe, or an NFe that is not the
// document or the processed document's own.
PartesNFe SepararPartesNFe(std::string_view xml, TOrigemNFe origem = TOrigemNFe::Leitura);

}  // namespace qvx
