#pragma once
// The XML signature of a document as its model holds it: the reference URI, the digest, the
// signature value and the certificate, and the Signature element written from them. With
// the values empty the element is the template a signing back end fills in.

#include <string>

#include "fiscal/core/xml/gerador.h"

namespace qvx {

class TSignature {
public:
    std::string URI;
    std::string DigestValue;
    std::string SignatureValue;
    std::string X509Certificate;
    TGerador Gerador;

    void Clear();
    // The four values; the writer is the signature's own.
    void Assign(const TSignature& Source);

    // Writes the element into Gerador.ArquivoFormatoXML; true when the writer holds no
    // alert. The alerts are kept from one call to the next, so a value over 999 characters
    // (a certificate usually is) makes this and every later call false, with the element
    // written in full all the same.
    bool GerarXML();
};

}  // namespace qvx
