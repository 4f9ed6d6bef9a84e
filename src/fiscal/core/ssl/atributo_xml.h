#pragma once
// An element's attribute outside any namespace, as text ("" when the element has none): what
// the signer and the check of the signature's profile read of the same nodes.

#include <libxml/tree.h>

#include <string>

namespace qvx {

inline std::string AtributoXml(const xmlNode* no, const char* nome)
{
    xmlChar* valor = xmlGetNoNsProp(no, reinterpret_cast<const xmlChar*>(nome));
    std::string texto = valor ? reinterpret_cast<const char*>(valor) : "";
    xmlFree(valor);
    return texto;
}

}  // namespace qvx
