#include "fiscal/nfe/xml/partes_nfe.h"

#include <libxml/tree.h>

#include <functional>
#include <memory>

#include "fiscal/core/component/qvx_dfe_exception.h"
#include "fiscal/core/xml/xml_seguro.h"

namespace qvx {
namespace {

struct LiberaBuffer {
    void operator()(xmlBuffer* b) const { xmlBufferFree(b); }
};

void percorrer(xmlNode* primeiro, const std::function<void(xmlNode*)>& visita)
{
    for (xmlNode* no = primeiro; no != nullptr; no = no->next) {
        visita(no);
        if (no->type == XML_ELEMENT_NODE)
            percorrer(no->children, visita);
    }
}

// Comments and processing instructions say nothing a document is read for, and are where a
// forged copy would hide from a check that parses while a scan of the text finds it.
void removerComentariosEInstrucoes(xmlDoc* doc)
{
    std::vector<xmlNode*> removidos;
    percorrer(doc->children, [&](xmlNode* no) {
        if (no->type == XML_COMMENT_NODE || no->type == XML_PI_NODE)
            removidos.push_back(no);
    });
    for (xmlNode* no : removidos) {
        xmlUnlinkNode(no);
        xmlFreeNode(no);
    }
}

std::vector<xmlNode*> filhos(xmlNode* pai, std::string_view nome)
{
    std::vector<xmlNode*> achados;
    for (xmlNode* no = pai ? pai->children : nullptr; no != nullptr; no = no->next)
        if (no->type == XML_ELEMENT_NODE && NomeLocal(no) == nome)
            achados.push_back(no);
    return achados;
}

std::string conteudo(xmlNode* no)
{
    xmlChar* texto = xmlNodeGetContent(no);
    std::string r = texto ? reinterpret_cast<const char*>(texto) : "";
    xmlFree(texto);
    return r;
}

std::string atributo(xmlNode* no, const char* nome)
{
    xmlChar* valor = xmlGetProp(no, reinterpret_cast<const xmlChar*>(nome));
    std::string r = valor ? reinterpret_cast<const char*>(valor) : "";
    xmlFree(valor);
    return r;
}

std::string serializar(xmlDoc* doc, xmlNode* no)
{
    if (no == nullptr)
        return {};
    std::unique_ptr<xmlBuffer, LiberaBuffer> buffer(xmlBufferCreate());
    if (!buffer || xmlNodeDump(buffer.get(), doc, no, 0, 0) < 0)
        throw EQvxDFeException("Não foi possível ler o XML: memória insuficiente");
    return std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                       static_cast<std::size_t>(xmlBufferLength(buffer.get())));
}

std::string documentoDe(xmlDoc* doc)
{
    xmlChar* texto = nullptr;
    int tamanho = 0;
    xmlDocDumpMemoryEnc(doc, &texto, &tamanho, "UTF-8");
    if (texto == nullptr)
        throw EQvxDFeException("Não foi possível ler o XML: memória insuficiente");
    std::string r(reinterpret_cast<const char*>(texto), static_cast<std::size_t>(tamanho));
    xmlFree(texto);
    return r;
}

// The NFe element as a document of its own, as it was signed: the namespaces it takes from a
// processed document's wrapper are declared on it.
std::string nfeSozinha(xmlDoc* doc, xmlNode* nfe)
{
    if (nfe == xmlDocGetRootElement(doc))
        return documentoDe(doc);
    XmlDocPtr copia(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    xmlNode* raiz = copia ? xmlDocCopyNode(nfe, copia.get(), 1) : nullptr;
    if (raiz == nullptr)
        throw EQvxDFeException("Não foi possível ler o XML: memória insuficiente");
    xmlDocSetRootElement(copia.get(), raiz);
    return documentoDe(copia.get());
}

// The reference of a Signature to the infNFe, or null.
xmlNode* referenciaAo(xmlNode* assinatura, const std::string& id)
{
    for (xmlNode* info : filhos(assinatura, "SignedInfo"))
        for (xmlNode* referencia : filhos(info, "Reference"))
            if (!id.empty() && atributo(referencia, "URI") == "#" + id)
                return referencia;
    return nullptr;
}

[[noreturn]] void recusar(const std::string& motivo) { throw EQvxDFeException(motivo); }

}  // namespace

PartesNFe SepararPartesNFe(std::string_view xml)
{
    std::string erro;
    XmlDocPtr doc = LerXmlSeguro(xml, erro);
    if (!doc)
        throw EXmlMalFormado(erro);
    removerComentariosEInstrucoes(doc.get());

    std::vector<xmlNode*> nfes, infNFes, protocolos;
    percorrer(xmlDocGetRootElement(doc.get()), [&](xmlNode* no) {
        if (no->type != XML_ELEMENT_NODE)
            return;
        const std::string_view nome = NomeLocal(no);
        if (nome == "NFe")
            nfes.push_back(no);
        else if (nome == "infNFe")
            infNFes.push_back(no);
        else if (nome == "protNFe")
            protocolos.push_back(no);
    });
    if (nfes.size() > 1)
        recusar("O arquivo traz mais de uma NF-e (elemento NFe): só é aceito um documento por arquivo");
    if (infNFes.size() > 1)
        recusar("O arquivo traz mais de um grupo infNFe: só é aceito o grupo do documento assinado");
    if (infNFes.empty())
        recusar("O arquivo não traz o grupo infNFe de uma NF-e");
    xmlNode* raiz = xmlDocGetRootElement(doc.get());
    xmlNode* infNFe = infNFes.front();
    xmlNode* nfe = nfes.empty() ? nullptr : nfes.front();
    if (nfe == nullptr || infNFe->parent != nfe)
        recusar("O grupo infNFe do arquivo não está dentro do elemento NFe");
    if (nfe != raiz && nfe->parent != raiz)
        recusar("O elemento NFe do arquivo não é o documento nem o do documento processado (nfeProc)");
    if (protocolos.size() > 1)
        recusar("O arquivo traz mais de um protocolo de autorização (protNFe)");
    if (!protocolos.empty() && (nfe == raiz || protocolos.front()->parent != raiz))
        recusar("O protocolo de autorização (protNFe) do arquivo não está ao lado da NF-e do documento processado");

    const std::string id = atributo(infNFe, "Id");
    std::vector<xmlNode*> assinaturas;
    for (xmlNode* assinatura : filhos(nfe, "Signature"))
        if (referenciaAo(assinatura, id))
            assinaturas.push_back(assinatura);
    if (assinaturas.size() > 1)
        recusar("O arquivo traz mais de uma assinatura do grupo infNFe");
    const std::vector<xmlNode*> suplementos = filhos(nfe, "infNFeSupl");
    if (suplementos.size() > 1)
        recusar("O arquivo traz mais de um grupo infNFeSupl");
    std::vector<xmlNode*> infProts = protocolos.empty() ? std::vector<xmlNode*>() : filhos(protocolos.front(), "infProt");
    if (infProts.size() > 1)
        recusar("O protocolo de autorização (protNFe) do arquivo traz mais de um grupo infProt");

    PartesNFe partes;
    partes.nfe = nfeSozinha(doc.get(), nfe);
    partes.infNFe = serializar(doc.get(), infNFe);
    if (!suplementos.empty())
        partes.suplemento = serializar(doc.get(), suplementos.front());
    if (!infProts.empty())
        partes.protocolo = serializar(doc.get(), infProts.front());
    if (!assinaturas.empty()) {
        xmlNode* assinatura = assinaturas.front();
        partes.assinatura = serializar(doc.get(), assinatura);
        percorrer(assinatura->children, [&](xmlNode* no) {
            if (no->type == XML_ELEMENT_NODE && NomeLocal(no) == "X509Certificate")
                partes.certificados.push_back(conteudo(no));
        });
        if (const std::vector<xmlNode*> digest = filhos(referenciaAo(assinatura, id), "DigestValue"); !digest.empty())
            partes.digestValue = conteudo(digest.front());
    }
    return partes;
}

}  // namespace qvx
