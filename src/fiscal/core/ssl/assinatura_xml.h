#pragma once
// The empty XML-Signature element that the signing back ends fill in, the URI it signs,
// and the test for a document that is signed already.

#include <string>
#include <string_view>

#include "fiscal/core/ssl/ssl_types.h"

namespace qvx {

// Namespace and algorithm identifiers of the enveloped XML signature.
inline constexpr std::string_view kXmlDsig = "http://www.w3.org/2000/09/xmldsig#";
inline constexpr std::string_view kC14N = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
inline constexpr std::string_view kEnveloped = "http://www.w3.org/2000/09/xmldsig#enveloped-signature";
inline constexpr std::string_view kXmlDsigRsaSha1 = "http://www.w3.org/2000/09/xmldsig#rsa-sha1";
inline constexpr std::string_view kXmlDsigSha1 = "http://www.w3.org/2000/09/xmldsig#sha1";

// True when the lower-cased XML contains "<signature".
bool XmlEstaAssinado(std::string_view AXML);

// The enveloped signature of the element whose identifier is `URI`, without line breaks:
// Canonical XML 1.0, RSA with SHA-256 or SHA-512 for those digests and SHA-1 for any other,
// empty DigestValue and SignatureValue, and an empty X509Certificate when `AddX509Data`.
// `IdSignature` goes into the start tag as given (with its leading blank, or empty).
std::string SignatureElement(std::string_view URI, bool AddX509Data, std::string_view IdSignature = {},
                             TSSLDgst Digest = dgstSHA1);

// The value of the `IdAttr` attribute ("Id" when empty) found after the start of the first
// `docElement`; empty when either is absent. Raises EQvxDFeException when the value's double
// quotes are missing.
std::string EncontrarURI(std::string_view AXML, std::string_view docElement, std::string_view IdAttr = {});

}  // namespace qvx
