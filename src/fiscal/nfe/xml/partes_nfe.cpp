#include "fiscal/nfe/xml/partes_nfe.h"

#include <libxml/tree.h>

#include <functional>
#include <memory>

#include "fiscal/core/component/qvx_dfe_exception.h"
#include "fiscal/core/ssl/assinatura_perfil_fiscal.h"
#include "fiscal/core/xml/xml_seguro.h"

namespace qvx {
namespace {

constexpr std::string_view kNamespaceNFe = "http://www.portalfiscal.inf.br/nfe";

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

void removerNos(xmlDoc* doc, xmlElementType tipo)
{
    std::vector<xmlNode*> removidos;
    percorrer(doc->children, [&](xmlNode* no) {
        if (no->type == tipo)
            removidos.push_back(no);
    });
    for (xmlNode* no : removidos) {
        xmlUnlinkNode(no);
        xmlFreeNode(no);
    }
}

// Comments and processing instructions say nothing a document is read for, and are where a
// forged copy would hide from a scan of the text: the parts that are read hold neither.
// Comments go at once, as the signature's canonical form leaves them out; processing
// instructions stay until the NFe the verifier is given is written, since that form keeps
// them and a signed one is part of what was signed.
void removerComentarios(xmlDoc* doc) { removerNos(doc, XML_COMMENT_NODE); }
void removerInstrucoes(xmlDoc* doc) { removerNos(doc, XML_PI_NODE); }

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

std::string_view hrefDe(const xmlNs* ns)
{
    return ns && ns->href ? std::string_view(reinterpret_cast<const char*>(ns->href)) : std::string_view();
}

bool doNamespaceNFe(const xmlNode* no) { return hrefDe(no->ns) == kNamespaceNFe; }

// libxml2 writes a namespace name as it stands: one that would need an escape is not written
// back as the text it came from.
bool namespaceEscrevivel(std::string_view nome)
{
    for (const unsigned char c : nome)
        if (c < ' ' || c == '&' || c == '<' || c == '>' || c == '"' || c == '\'' || c == 0x7F)
            return false;
    return true;
}

void conferirNamespaces(xmlDoc* doc)
{
    percorrer(xmlDocGetRootElement(doc), [](xmlNode* no) {
        if (no->type != XML_ELEMENT_NODE)
            return;
        for (const xmlNs* d = no->nsDef; d; d = d->next)
            if (!namespaceEscrevivel(hrefDe(d)))
                recusar("O arquivo declara um namespace cujo nome tem caracteres que pedem escape (&, <, aspas), "
                        "o que uma NF-e não tem");
    });
}

std::string textoSemPrefixo(const std::string& erro)
{
    static constexpr std::string_view prefixo = "XML mal formado: ";
    return erro.rfind(prefixo, 0) == 0 ? erro.substr(prefixo.size()) : erro;
}

// The text as a tree for the splitter: comments dropped, and no
// namespace name the parts could not be written back with; a text from outside is first held
// to the limits of a fiscal document.
XmlDocPtr lerArvore(std::string_view xml, TOrigemNFe origem)
{
    if (origem == TOrigemNFe::DeFora)
        if (const std::string recusa = RecusaXmlDeFora(xml); !recusa.empty())
            throw EXmlMalFormado(recusa);
    std::string erro;
    XmlDocPtr doc = LerXmlSeguro(xml, erro);
    if (!doc)
        throw EXmlMalFormado(origem == TOrigemNFe::DeFora ? textoSemPrefixo(erro) : erro);
    removerComentarios(doc.get());
    conferirNamespaces(doc.get());
    return doc;
}

void exigirNamespaceNFe(const xmlNode* no)
{
    if (no != nullptr && !doNamespaceNFe(no))
        recusar("O elemento " + std::string(NomeLocal(no)) + " do arquivo não é do namespace da NF-e");
}

// The certificates and DigestValue of the chosen signature.
void dadosDaAssinatura(xmlDoc* doc, xmlNode* assinatura, xmlNode* digestValue, PartesNFe& partes)
{
    partes.assinatura = serializar(doc, assinatura);
    percorrer(assinatura->children, [&](xmlNode* no) {
        if (no->type == XML_ELEMENT_NODE && NomeLocal(no) == "X509Certificate")
            partes.certificados.push_back(conteudo(no));
    });
    if (digestValue)
        partes.digestValue = conteudo(digestValue);
}

// A document from outside: its NFe as the document of its own that the verifier is given, read
// again, and from that tree, by the one rule the verifier follows, the infNFe as the bytes its
// signature's reference digests; then, its processing instructions dropped from that same
// tree, the infNFe that is read and the signature's certificates and DigestValue.
void partesAssinadas(PartesNFe& partes)
{
    XmlDocPtr doc = lerArvore(partes.nfe, TOrigemNFe::DeFora);
    xmlNode* nfe = xmlDocGetRootElement(doc.get());
    const std::vector<xmlNode*> infNFes = filhos(nfe, "infNFe");
    if (infNFes.size() != 1)
        recusar("O grupo infNFe do arquivo não está dentro do elemento NFe");
    const TSelecaoAssinatura selecao = SelecionarAssinaturaFiscal(nfe, infNFes.front());
    if (!selecao.ausente && !selecao.perfil)
        recusar(selecao.recusa);
    const xmlNode* assinatura = selecao.perfil ? selecao.perfil->assinatura : nullptr;
    partes.infNFeAssinado = CanonicoDaReferencia(doc.get(), infNFes.front(), assinatura);
    removerInstrucoes(doc.get());
    partes.infNFe = CanonicoDaReferencia(doc.get(), infNFes.front(), assinatura);
    if (selecao.perfil)
        dadosDaAssinatura(doc.get(), selecao.perfil->assinatura, selecao.perfil->digestValue, partes);
}

}  // namespace

PartesNFe SepararPartesNFe(std::string_view xml, TOrigemNFe origem)
{
    const bool deFora = origem == TOrigemNFe::DeFora;
    XmlDocPtr doc = lerArvore(xml, origem);
    xmlNode* raiz = xmlDocGetRootElement(doc.get());
    if (deFora && (!doNamespaceNFe(raiz) || (NomeLocal(raiz) != "NFe" && NomeLocal(raiz) != "nfeProc")))
        recusar("O arquivo não é uma NF-e: o elemento principal não é NFe nem nfeProc do namespace da NF-e");

    std::vector<xmlNode*> nfes, infNFes, protocolos;
    percorrer(raiz, [&](xmlNode* no) {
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

    const TSelecaoAssinatura selecao = SelecionarAssinaturaFiscal(nfe, infNFe);
    if (selecao.quantas > 1)
        recusar("O arquivo traz mais de uma assinatura (Signature) na NF-e: só é aceita a assinatura do grupo infNFe");
    const std::vector<xmlNode*> suplementos = filhos(nfe, "infNFeSupl");
    if (suplementos.size() > 1)
        recusar("O arquivo traz mais de um grupo infNFeSupl");
    std::vector<xmlNode*> infProts = protocolos.empty() ? std::vector<xmlNode*>() : filhos(protocolos.front(), "infProt");
    if (infProts.size() > 1)
        recusar("O protocolo de autorização (protNFe) do arquivo traz mais de um grupo infProt");
    if (deFora) {
        for (xmlNode* no : {nfe, infNFe})
            exigirNamespaceNFe(no);
        exigirNamespaceNFe(protocolos.empty() ? nullptr : protocolos.front());
        exigirNamespaceNFe(infProts.empty() ? nullptr : infProts.front());
        exigirNamespaceNFe(suplementos.empty() ? nullptr : suplementos.front());
        if (!selecao.ausente && !selecao.perfil)
            recusar(selecao.recusa);
    }

    PartesNFe partes;
    partes.nfe = nfeSozinha(doc.get(), nfe);
    removerInstrucoes(doc.get());
    if (!suplementos.empty())
        partes.suplemento = serializar(doc.get(), suplementos.front());
    if (!infProts.empty())
        partes.protocolo = serializar(doc.get(), infProts.front());
    if (deFora) {
        partesAssinadas(partes);
        return partes;
    }
    partes.infNFe = serializar(doc.get(), infNFe);
    partes.infNFeAssinado = partes.infNFe;
    // A signature outside the fiscal profile is still read where it references the infNFe.
    if (selecao.perfil) {
        dadosDaAssinatura(doc.get(), selecao.perfil->assinatura, selecao.perfil->digestValue, partes);
    } else if (xmlNode* assinatura = selecao.assinatura) {
        if (xmlNode* referencia = referenciaAo(assinatura, atributo(infNFe, "Id"))) {
            const std::vector<xmlNode*> digest = filhos(referencia, "DigestValue");
            dadosDaAssinatura(doc.get(), assinatura, digest.empty() ? nullptr : digest.front(), partes);
        }
    }
    return partes;
}

}  // namespace qvx
