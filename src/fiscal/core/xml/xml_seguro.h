#pragma once
// libxml2 (and xmlsec1 over it) set up once per process for XML that comes from outside: no
// network access, no DTD, no entity expansion; and the parser's messages gathered instead of
// printed.

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qvx {

struct LiberaXmlDoc {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using XmlDocPtr = std::unique_ptr<xmlDoc, LiberaXmlDoc>;

// libxml2 with the external-entity loader that refuses the network, xmlsec1 with its OpenSSL
// crypto; once per process.
void GarantirXmlSec();

// The messages libxml2 and xmlsec1 report on this thread while the object lives.
class ColetorErrosXml {
public:
    ColetorErrosXml();
    ~ColetorErrosXml();
    ColetorErrosXml(const ColetorErrosXml&) = delete;
    ColetorErrosXml& operator=(const ColetorErrosXml&) = delete;

    const std::vector<std::string>& Mensagens() const { return mensagens_; }
    // The messages joined by "; ", or `padrao` when there is none.
    std::string Texto(const std::string& padrao = {}) const;
    void Adicionar(std::string mensagem) { mensagens_.push_back(std::move(mensagem)); }

private:
    std::vector<std::string> mensagens_;
    ColetorErrosXml* anterior_;
};

// Parses a UTF-8 XML text. Null, with the reason in `erro`, when it is not well formed or
// carries a DTD.
XmlDocPtr LerXmlSeguro(std::string_view texto, std::string& erro);

// The local name of a node, without prefix.
inline std::string_view NomeLocal(const xmlNode* no)
{
    return no && no->name ? std::string_view(reinterpret_cast<const char*>(no->name)) : std::string_view();
}

}  // namespace qvx
