#include "support/julgamento_nfe.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "fiscal/nfe/regras/regras_negocio.h"
#include "fiscal/nfe/xml/nfe_r.h"
#include "support/valor_produto.h"

namespace qvx::test {
namespace {

void guardaErro(void* destino, const xmlError* erro)
{
    auto& texto = *static_cast<std::string*>(destino);
    if (texto.empty() && erro && erro->message) {
        texto = erro->message;
        while (!texto.empty() && (texto.back() == '\n' || texto.back() == ' '))
            texto.pop_back();
    }
}

// The parsed schema, once per process; libxml2 validates one document at a time with it.
class SchemaNFe {
public:
    static SchemaNFe& instancia()
    {
        static SchemaNFe s;
        return s;
    }

    // Empty when the document is valid or no schema folder exists; else the first error.
    std::string recusa(const std::string& xml)
    {
        std::lock_guard lock(mutex_);
        if (!schema_)
            return {};
        std::string erro;
        xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "nfe.xml", nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (!doc)
            return "XML mal formado";
        xmlSchemaValidCtxtPtr ctx = xmlSchemaNewValidCtxt(schema_);
        xmlSchemaSetValidStructuredErrors(ctx, reinterpret_cast<xmlStructuredErrorFunc>(guardaErro), &erro);
        const int resultado = xmlSchemaValidateDoc(ctx, doc);
        xmlSchemaFreeValidCtxt(ctx);
        xmlFreeDoc(doc);
        if (resultado != 0 && erro.empty())
            erro = "documento fora do schema";
        return resultado == 0 ? std::string() : erro;
    }

private:
    SchemaNFe()
    {
        const char* pasta = std::getenv("QVX_SCHEMAS_DIR");
        if (!pasta)
            return;
        const std::filesystem::path xsd = std::filesystem::path(pasta) / "nfe_v4.00.xsd";
        if (!std::filesystem::exists(xsd))
            return;
        xmlSchemaParserCtxtPtr ctx = xmlSchemaNewParserCtxt(xsd.c_str());
        schema_ = xmlSchemaParse(ctx);
        xmlSchemaFreeParserCtxt(ctx);
    }

    std::mutex mutex_;
    xmlSchemaPtr schema_ = nullptr;
};

// "Erro(s) nas Regras de negócios da nota: 7\r\n610-Rejeição: ...\r\n": the first rule broken,
// leaving out the refusal of offline contingency when it is let through.
Julgamento primeiraRegra(const std::string& erros, bool contingenciaOffLineAceita)
{
    std::size_t inicio = erros.find("\r\n") + 2;
    while (inicio < erros.size()) {
        const std::size_t fim = erros.find("\r\n", inicio);
        const std::string linha = erros.substr(inicio, fim - inicio);
        inicio = fim == std::string::npos ? erros.size() : fim + 2;
        const std::size_t traco = linha.find('-');
        const int codigo = std::atoi(linha.substr(0, traco).c_str());
        if (!(contingenciaOffLineAceita && codigo == 712))
            return {codigo, linha.substr(traco + 1)};
    }
    return {};
}

}  // namespace

std::string NFeDoLote(const std::string& lote)
{
    const std::size_t inicio = lote.find("<NFe");
    const std::size_t fim = lote.find("</NFe>", inicio);
    if (inicio == std::string::npos || fim == std::string::npos)
        return {};
    return lote.substr(inicio, fim + 6 - inicio);
}

Julgamento JulgaNFe(const std::string& xml, bool contingenciaOffLineAceita)
{
    const std::string falhaSchema = SchemaNFe::instancia().recusa(xml);
    if (!falhaSchema.empty())
        return {225, "Rejeição: Falha no Schema XML da NFe [" + falhaSchema + "]"};

    TNFe nfe;
    TNFeR leitor(nfe);
    leitor.Leitor.Arquivo = xml;
    try {
        leitor.LerXml();
    } catch (const std::exception& e) {
        return {225, std::string("Rejeição: Falha no Schema XML da NFe [") + e.what() + "]"};
    }

    for (int i = 0; i < nfe.Det.Count(); ++i) {
        const TProd& p = nfe.Det[i].Prod;
        // to the cent, as the authority recomputes it: no tolerance
        if (ValorDoProdutoExato(p.qCom, p.vUnCom) != p.vProd)
            return {629, "Rejeição: Valor do Produto difere do produto Valor Unitário de Comercialização e "
                         "Quantidade Comercial [nItem:" + std::to_string(i + 1) + "]"};
    }

    std::string erros;
    if (!ValidarRegrasdeNegocios(nfe, {nfe.Ide.cUF, nfe.Ide.tpAmb, nfe.Ide.tpEmis}, erros))
        return primeiraRegra(erros, contingenciaOffLineAceita);
    return {};
}

}  // namespace qvx::test
