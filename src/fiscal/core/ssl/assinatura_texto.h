#pragma once
// The fiscal signature made on the document's own text, without building a tree: the writers
// produce a plain shape (elements and attributes without prefixes, the predefined entities and
// character references, no comments, CDATA, processing instructions or DTD), and for that shape
// the text the tree path would give (parse, enveloped signature by assinatura_perfil_fiscal.h,
// libxml2's serialisation) is made directly, byte for byte: the referenced element's inclusive
// Canonical XML 1.0 goes straight into the digest (its start tags with their attributes in
// canonical order and the inherited default namespace, its values escaped as C14N escapes
// them), SignedInfo is the fixed template canonicalised the same way, and the signature
// element goes in as text where the tree path appends it. Any text outside that shape, and
// anything the fiscal profile does not cover, is declined, and the caller signs on the tree.

#include <optional>
#include <string>
#include <string_view>

#include <openssl/evp.h>

#include "fiscal/core/ssl/ssl_types.h"

namespace qvx {

struct TAssinaturaNoTexto {
    // The element the signature goes into (the last one of that name to close); empty: the root.
    std::string_view docElement;
    // The name a signature already in the text would have: such a text is declined.
    std::string_view nomeAssinatura = "Signature";
    // The identifier attribute ("Id" when empty).
    std::string_view idAttr;
    TSSLDgst digest = dgstSHA1;
    EVP_PKEY* chavePrivada = nullptr;
};

// The signed text as libxml2 would serialise the signed tree (the clean-up of the finished
// text, AjustarXMLAssinado, still to be done), for a text without line breaks; none when the
// text or the request is outside what this path makes exactly. Raises EQvxDFeException only
// where the tree path raises the same (an identifier without its quotes) or OpenSSL fails.
std::optional<std::string> AssinarNoTexto(std::string_view xml, const TAssinaturaNoTexto& pedido);

}  // namespace qvx
