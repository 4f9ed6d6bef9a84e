#include "fiscal/core/xml/xml_seguro.h"

#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/xmlsec.h>

#include <mutex>

#include "fiscal/core/component/qvx_dfe_exception.h"
#include "fiscal/core/ssl/ssl_util.h"

namespace qvx {

namespace {

thread_local ColetorErrosXml* coletorAtual = nullptr;

std::string semQuebraFinal(std::string texto)
{
    while (!texto.empty() && (texto.back() == '\n' || texto.back() == '\r' || texto.back() == ' '))
        texto.pop_back();
    return texto;
}

void ErroEstruturado(void*, xmlErrorPtr erro)
{
    if (coletorAtual == nullptr || erro == nullptr || erro->message == nullptr)
        return;
    std::string texto = semQuebraFinal(erro->message);
    if (erro->line > 0)
        texto = "linha " + std::to_string(erro->line) + ": " + texto;
    coletorAtual->Adicionar(std::move(texto));
}

void ErroGenerico(void*, const char*, ...) {}

void ErroXmlSec(const char* /*arquivo*/, int /*linha*/, const char* /*funcao*/, const char* objeto,
                const char* assunto, int /*motivo*/, const char* mensagem)
{
    if (coletorAtual == nullptr)
        return;
    std::string texto;
    if (objeto && *objeto)
        texto += objeto;
    if (assunto && *assunto)
        texto += (texto.empty() ? "" : ": ") + std::string(assunto);
    if (mensagem && *mensagem)
        texto += (texto.empty() ? "" : ": ") + std::string(mensagem);
    coletorAtual->Adicionar(texto);
}

}  // namespace

void GarantirXmlSec()
{
    static std::once_flag uma;
    static std::string falha;
    std::call_once(uma, [] {
        GarantirProvedoresOpenSSL();
        xmlInitParser();
        xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
        if (xmlSecInit() < 0 || xmlSecCheckVersion() != 1 || xmlSecCryptoAppInit(nullptr) < 0 || xmlSecCryptoInit() < 0)
            falha = "Não foi possível iniciar a biblioteca de assinatura XML (xmlsec1)";
        xmlSecErrorsSetCallback(ErroXmlSec);
    });
    if (!falha.empty())
        throw EQvxDFeException(falha);
}

ColetorErrosXml::ColetorErrosXml() : anterior_(coletorAtual)
{
    coletorAtual = this;
    xmlSetStructuredErrorFunc(nullptr, ErroEstruturado);
    xmlSetGenericErrorFunc(nullptr, ErroGenerico);
}

ColetorErrosXml::~ColetorErrosXml() { coletorAtual = anterior_; }

std::string ColetorErrosXml::Texto(const std::string& padrao) const
{
    if (mensagens_.empty())
        return padrao;
    std::string r;
    for (const auto& m : mensagens_)
        r += (r.empty() ? "" : "; ") + m;
    return r;
}

XmlDocPtr LerXmlSeguro(std::string_view texto, std::string& erro)
{
    GarantirXmlSec();
    ColetorErrosXml coletor;
    // No network, no entity substitution (no XML_PARSE_NOENT), no DTD loading.
    const int opcoes = XML_PARSE_NONET | XML_PARSE_NOCDATA;
    XmlDocPtr doc(xmlReadMemory(texto.data(), static_cast<int>(texto.size()), nullptr, "UTF-8", opcoes));
    if (!doc) {
        erro = "XML mal formado: " + coletor.Texto("conteúdo vazio ou ilegível");
        return nullptr;
    }
    if (doc->intSubset != nullptr || doc->extSubset != nullptr) {
        erro = "XML recusado: documentos com DTD (<!DOCTYPE>) não são aceitos";
        return nullptr;
    }
    if (xmlDocGetRootElement(doc.get()) == nullptr) {
        erro = "XML mal formado: sem elemento raiz";
        return nullptr;
    }
    return doc;
}

}  // namespace qvx
