/*
 * Screens outside XML as plain text, parses it with libxml2 and turns the libraries' errors into
 * Portuguese sentences. RecusaXmlDeFora works on the bytes alone, and LerXmlSeguro does not call
 * it, so a caller that wants the size limits runs it first. LerXmlSeguro makes sure the libraries
 * are started, opens a ColetorErrosXml and parses; the callbacks installed here find that
 * collector through a thread-local pointer. The first error's code and line choose the sentence
 * for the user, while the full messages go to the registered log function.
 */
#include "fiscal/core/xml/xml_seguro.h"

#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/xmlsec.h>

#include <functional>
#include <mutex>

#include "fiscal/core/component/qvx_dfe_exception.h"
#include "fiscal/core/ssl/ssl_util.h"

namespace qvx {

namespace {

// The innermost live collector of this thread, or null. The C callbacks reach it through here; it
// is not owned, each collector puts back the one before it when it dies.
thread_local ColetorErrosXml* coletorAtual = nullptr;

// libxml2 ends its messages with a line break, which would split the texts that Texto joins with
// "; ".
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
    // Every error is offered, but the collector keeps only the first code and line, as later
    // errors are often consequences of the first.
    coletorAtual->AnotarCodigo(erro->code, erro->line);
    coletorAtual->Adicionar(std::move(texto));
}

// Discards the unstructured messages, which libxml2 would otherwise print to stderr.
void ErroGenerico(void*, const char*, ...) {}

std::mutex& mutexRegistro()
{
    // A static inside the function is built on first use, so a registration made while other
    // globals are still being initialised finds a ready mutex.
    static std::mutex m;
    return m;
}

std::function<void(const std::string&)>& registroDetalhes()
{
    static std::function<void(const std::string&)> registro;
    return registro;
}

// What is wrong with a text libxml2 refused, in one sentence, by the kind of its first error.
std::string motivoDoParser(int codigo, int linha)
{
    const std::string naLinha = linha > 0 ? " (linha " + std::to_string(linha) + ")" : "";
    switch (codigo) {
    // PrimeiroCodigo also gives XML_ERR_DOCUMENT_EMPTY when no error was recorded, so a refusal
    // without a message gets this sentence too.
    case XML_ERR_DOCUMENT_EMPTY:
    case XML_ERR_DOCUMENT_START: return "o arquivo está vazio ou não começa por um elemento XML";
    case XML_ERR_UNDECLARED_ENTITY:
    case XML_WAR_UNDECLARED_ENTITY:
    case XML_ERR_ENTITY_LOOP:
    case XML_ERR_ENTITY_PE_INTERNAL:
    case XML_ERR_ENTITY_BOUNDARY:
    case XML_ERR_ENTITY_NOT_FINISHED: return "o arquivo usa entidades (&nome;) ou uma DTD, que um documento fiscal não tem";
    case XML_ERR_INVALID_CHAR:
    case XML_ERR_INVALID_ENCODING:
    case XML_ERR_UNSUPPORTED_ENCODING:
    case XML_ERR_UNKNOWN_ENCODING: return "o texto do arquivo não está em UTF-8" + naLinha;
    case XML_ERR_INTERNAL_ERROR: return "o arquivo tem elementos aninhados além do que um documento fiscal tem";
    case XML_ERR_ATTRIBUTE_REDEFINED: return "um elemento do arquivo repete um atributo" + naLinha;
    default: return "o texto não é um XML bem formado" + naLinha;
    }
}

void ErroXmlSec(const char* /*arquivo*/, int /*linha*/, const char* /*funcao*/, const char* objeto,
                const char* assunto, int /*motivo*/, const char* mensagem)
{
    // Joins the parts that are present with ": ", so an object "a" with no subject and a message
    // "b" gives "a: b". No code is noted, so xmlsec1 messages do not influence PrimeiroCodigo.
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

// Whether `texto` is UTF-8 as XML allows it: shortest forms, no surrogates, nothing past U+10FFFF.
bool utf8Estrito(std::string_view texto)
{
    const auto* p = reinterpret_cast<const unsigned char*>(texto.data());
    const std::size_t n = texto.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t seguintes = 0;
        char32_t cp = 0;
        // C0 and C1 could only start overlong forms and F5 upwards would pass U+10FFFF, so the
        // ranges leave them out and they fall to the refusal below.
        if (c >= 0xC2 && c <= 0xDF) {
            seguintes = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            seguintes = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            seguintes = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        for (std::size_t k = 1; k <= seguintes; ++k) {
            // The bound is tested before the byte is read, so a sequence cut off by the end of the
            // text is refused without reading past it.
            if (i + k >= n || (p[i + k] & 0xC0) != 0x80)
                return false;
            // Each following byte adds six bits: C3 A7 starts as 3 and becomes 0xE7, "ç".
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // The lead byte alone does not exclude these: E0 80 80 decodes to 0 (overlong), ED A0 80
        // to the surrogate 0xD800 and F4 90 80 80 to 0x110000.
        if ((seguintes == 2 && cp < 0x800) || (seguintes == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += seguintes + 1;
    }
    return true;
}

}  // namespace

std::string RecusaXmlDeFora(std::string_view texto, const LimitesXmlDeFora& limites)
{
    // In valid UTF-8 no byte of a multi-byte character equals an ASCII one, so the scan below can
    // look for "<", quotes and "=" byte by byte.
    if (!utf8Estrito(texto))
        return "o texto do arquivo não está em UTF-8";
    const std::size_t n = texto.size();
    int profundidade = 0;
    for (std::size_t i = texto.find('<'); i != std::string_view::npos && i < n; i = texto.find('<', i)) {
        const std::string_view resto = texto.substr(i);
        // Gives the position just after the closing mark, or the end of the text when the mark is
        // missing, which ends the scan and leaves the malformed text to the parser.
        const auto pular = [&](std::string_view fim) {
            const std::size_t f = texto.find(fim, i);
            return f == std::string_view::npos ? n : f + fim.size();
        };
        // Comments and CDATA also begin with "<!", so they must be recognised before the branch
        // that refuses every other "<!".
        if (resto.starts_with("<!--")) {
            i = pular("-->");
        } else if (resto.starts_with("<![CDATA[")) {
            i = pular("]]>");
        } else if (resto.starts_with("<?")) {
            i = pular("?>");
        } else if (resto.starts_with("<!")) {
            return "o arquivo traz uma DTD (<!DOCTYPE>) ou declarações de entidades, que um documento fiscal não tem";
        } else if (resto.starts_with("</")) {
            --profundidade;
            i = pular(">");
        } else {
            // a start tag: one "=" outside the quoted values per attribute or declaration
            int atributos = 0;
            // Holds the quote that opened the current value, 0 outside one. Within a value "=",
            // ">" and the other kind of quote are plain content.
            char aspas = 0;
            std::size_t j = i + 1;
            for (; j < n; ++j) {
                const char c = texto[j];
                if (aspas) {
                    if (c == aspas)
                        aspas = 0;
                } else if (c == '"' || c == '\'') {
                    aspas = c;
                } else if (c == '=') {
                    // With the default limit of 8 the eighth "=" still passes and the ninth is
                    // refused, without reading the rest of the tag.
                    if (++atributos > limites.atributosPorElemento)
                        return "um elemento do arquivo tem mais atributos do que um documento fiscal tem (mais de " +
                               std::to_string(limites.atributosPorElemento) + ")";
                } else if (c == '>') {
                    break;
                }
            }
            // Only a finished tag that is not self-closed goes one level deeper, since "<a/>" has
            // no end tag to bring the count back. With the default of 32, the 33rd open level is
            // refused.
            if (j < n && texto[j - 1] != '/' && ++profundidade > limites.profundidade)
                return "o arquivo tem elementos aninhados além do que um documento fiscal tem (mais de " +
                       std::to_string(limites.profundidade) + " níveis)";
            i = j < n ? j + 1 : n;
        }
    }
    return {};
}

void GarantirXmlSec()
{
    static std::once_flag uma;
    static std::string falha;
    // The failure is stored, not thrown, so the start-up runs once and each later call raises the
    // same message. An exception leaving the lambda would instead leave the flag unset, and the
    // next call would try again.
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

void DefinirRegistroDetalhesXml(std::function<void(const std::string& detalhe)> registro)
{
    const std::lock_guard<std::mutex> trava(mutexRegistro());
    registroDetalhes() = std::move(registro);
}

void RegistrarDetalheXml(const std::string& detalhe)
{
    // The function is copied under the lock and called after its release, so a log function that
    // itself calls into this registry does not deadlock on the mutex.
    std::function<void(const std::string&)> registro;
    {
        const std::lock_guard<std::mutex> trava(mutexRegistro());
        registro = registroDetalhes();
    }
    if (registro)
        registro(detalhe);
}

ColetorErrosXml::ColetorErrosXml() : anterior_(coletorAtual)
{
    // A nested collector takes over all messages until it dies; the outer one receives none of
    // them. The handlers are set on each construction because a libxml2 built with threads keeps
    // them per thread.
    coletorAtual = this;
    xmlSetStructuredErrorFunc(nullptr, ErroEstruturado);
    xmlSetGenericErrorFunc(nullptr, ErroGenerico);
}

// The handlers stay installed, and with no collector left they drop what they receive. Collectors
// must die on their own thread, in reverse order of creation, or the pointer would name a dead
// object.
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
    // Must exist before the parse, or the errors would find no collector and motivoDoParser no
    // code.
    ColetorErrosXml coletor;
    // No network, no entity substitution (no XML_PARSE_NOENT), no DTD loading.
    const int opcoes = XML_PARSE_NONET | XML_PARSE_NOCDATA;
    // The encoding given here takes precedence over the one the text declares.
    XmlDocPtr doc(xmlReadMemory(texto.data(), static_cast<int>(texto.size()), nullptr, "UTF-8", opcoes));
    if (!doc) {
        // the parser's own words are for the log; the reader is told what is wrong with the file
        erro = "XML mal formado: " + motivoDoParser(coletor.PrimeiroCodigo(), coletor.PrimeiraLinha());
        RegistrarDetalheXml("XML recusado pelo libxml2: " + coletor.Texto("sem mensagem"));
        return nullptr;
    }
    // A well-formed text with a DOCTYPE still yields a document, so the DTD is looked for in the
    // tree. Returning null here releases the parsed document through XmlDocPtr.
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
