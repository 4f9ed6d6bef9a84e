#pragma once
// The four values of a document's XML signature, as the signing back end filled them or the
// reader found them. Writing the Signature element belongs to the XML writer and is not
// here; this holder gives way to the framework's signature element when that stands.

#include <string>

#include "fiscal/nfe/model/atribuivel.h"

namespace qvx {

class TSignature : public Atribuivel<TSignature> {
public:
    std::string URI;
    std::string DigestValue;
    std::string SignatureValue;
    std::string X509Certificate;

    void Clear() { *this = TSignature(); }
};

}  // namespace qvx
