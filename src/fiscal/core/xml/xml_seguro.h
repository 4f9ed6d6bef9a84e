#pragma once
// libxml2 (and xmlsec1 over it) set up once per process for XML that comes from outside: no
// network access, no DTD, no entity expansion; and the parser's messages gathered instead of
// printed.

#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <functional>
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
    // The libxml2 error code and line of the first message (XML_ERR_DOCUMENT_EMPTY when none).
    void AnotarCodigo(int codigo, int linha)
    {
        if (primeiroCodigo_ < 0) {
            primeiroCodigo_ = codigo;
            primeiraLinha_ = linha;
        }
    }
    int PrimeiroCodigo() const { return primeiroCodigo_ < 0 ? XML_ERR_DOCUMENT_EMPTY : primeiroCodigo_; }
    int PrimeiraLinha() const { return primeiraLinha_; }

private:
    std::vector<std::string> mensagens_;
    int primeiroCodigo_ = -1;
    int primeiraLinha_ = 0;
    ColetorErrosXml* anterior_;
};

// Where the libraries' own texts about a refused outside file go (the program's log): the user
// is told a sentence of ours, the log keeps what libxml2 or xmlsec1 said. None by default.
void DefinirRegistroDetalhesXml(std::function<void(const std::string& detalhe)> registro);
void RegistrarDetalheXml(const std::string& detalhe);

// What a fiscal document from outside never exceeds, checked on its text before libxml2 sees it:
// libxml2 compares each attribute of an element with the ones before it, so an element with
// tens of thousands of them holds the parser for minutes.
struct LimitesXmlDeFora {
    int atributosPorElemento = 8;  // attributes and namespace declarations together
    int profundidade = 32;
};

// Why the text of an outside document is refused before it is parsed, in one sentence: not
// UTF-8, a DTD or other declaration, an element with too many attributes, too deep. Empty
// when none of these; a text that is not well formed is left to the parser.
std::string RecusaXmlDeFora(std::string_view texto, const LimitesXmlDeFora& limites = {});

// Parses a UTF-8 XML text. Null, with the reason in `erro`, when it is not well formed or
// carries a DTD.
XmlDocPtr LerXmlSeguro(std::string_view texto, std::string& erro);

// The local name of a node, without prefix.
inline std::string_view NomeLocal(const xmlNode* no)
{
    return no && no->name ? std::string_view(reinterpret_cast<const char*>(no->name)) : std::string_view();
}

}  // namespace qvx
