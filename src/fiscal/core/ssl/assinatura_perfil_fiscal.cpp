/*
 * Signs and checks one fixed shape of XML signature straight from the libxml2 tree.
 * SelecionarAssinaturaFiscal finds the sole signature and has LerPerfilAssinaturaFiscal read it
 * into a profile of node pointers, usable only while that tree lives. AssinarPerfilFiscal and
 * VerificarPerfilFiscal work from such a profile and take their bytes from CanonicoDoSubconjunto,
 * which writes plain subtrees itself and hands the rest to libxml2. In both, the reference digest
 * comes before the RSA step, because SignedInfo contains that digest.
 */
#include "fiscal/core/ssl/assinatura_perfil_fiscal.h"

#include <libxml/c14n.h>
#include <libxml/valid.h>

#include <array>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "fiscal/core/component/qvx_dfe_exception.h"
#include "fiscal/core/ssl/assinatura_xml.h"
#include "fiscal/core/ssl/atributo_xml.h"
#include "fiscal/core/ssl/ssl_util.h"
#include "fiscal/core/xml/xml_seguro.h"

namespace qvx {

namespace {

constexpr std::string_view kRsaSha256 = "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256";
constexpr std::string_view kSha256 = "http://www.w3.org/2001/04/xmlenc#sha256";

bool EhDSig(const xmlNode* no, std::string_view nome)
{
    // The namespace name decides, not the prefix. Null gives false, so callers can test the result
    // of a sibling walk that ran out.
    return no && no->type == XML_ELEMENT_NODE && NomeLocal(no) == nome && no->ns && no->ns->href &&
           std::string_view(reinterpret_cast<const char*>(no->ns->href)) == kXmlDsig;
}

// The next element among `no` and its following siblings; text and comments are skipped.
xmlNode* ElementoDesde(xmlNode* no)
{
    while (no && no->type != XML_ELEMENT_NODE)
        no = no->next;
    return no;
}

// Null in gives null out, so a run of siblings can be fetched first and tested afterwards.
xmlNode* ProximoElemento(xmlNode* no) { return no ? ElementoDesde(no->next) : nullptr; }

// A method element (CanonicalizationMethod, Transform, ...) with nothing in it but its algorithm.
bool EhMetodo(const xmlNode* no, std::string_view nome, std::string_view algoritmo)
{
    return EhDSig(no, nome) && ElementoDesde(no->children) == nullptr && AtributoXml(no, "Algorithm") == algoritmo;
}

// The algorithm names are parameters because SignatureMethod and DigestMethod name the same hash
// by different identifiers. Null stands for a wrong element, one with child elements, or another
// algorithm.
const EVP_MD* DigestDoMetodo(const xmlNode* no, std::string_view nome, std::string_view sha1, std::string_view sha256)
{
    if (!EhDSig(no, nome) || ElementoDesde(no->children) != nullptr)
        return nullptr;
    const std::string algoritmo = AtributoXml(no, "Algorithm");
    if (algoritmo == sha1)
        return EVP_sha1();
    if (algoritmo == sha256)
        return EVP_sha256();
    return nullptr;
}

// KeyInfo as the fiscal layouts write it: empty, or one X509Data holding certificates only.
bool KeyInfoDoPerfil(xmlNode* keyInfo)
{
    // Needs a non-null KeyInfo; the caller tests it before the call.
    xmlNode* x509Data = ElementoDesde(keyInfo->children);
    if (x509Data == nullptr)
        return true;
    if (!EhDSig(x509Data, "X509Data") || ProximoElemento(x509Data) != nullptr)
        return false;
    for (xmlNode* c = ElementoDesde(x509Data->children); c; c = ProximoElemento(c))
        if (!EhDSig(c, "X509Certificate") || ElementoDesde(c->children) != nullptr)
            return false;
    return true;
}

// The document subset of one element with its descendants, less the signature when the
// signature lies inside it (the enveloped-signature transform).
struct Subarvore {
    const xmlNode* raiz;
    const xmlNode* excluido;
};

// libxml2 asks this for each node it might render: 1 keeps it, 0 drops it. The answer comes from
// climbing the ancestors, so a node outside the root's subtree runs out of parents and is dropped.
int NoVisivel(void* dados, xmlNodePtr no, xmlNodePtr pai)
{
    const auto* s = static_cast<const Subarvore*>(dados);
    // Namespace nodes are no tree nodes: their element is the parent handed in.
    const xmlNode* n = no == nullptr || no->type == XML_NAMESPACE_DECL ? pai : no;
    for (; n; n = n->parent) {
        // Tested before the root: a climb from inside the signature meets the signature first,
        // which drops its whole content. A null exclusion matches nothing, as n is not null here.
        if (n == s->excluido)
            return 0;
        if (n == s->raiz)
            return 1;
    }
    return 0;
}

using Consumidor = std::function<bool(const char*, int)>;

int EscreverNoConsumidor(void* contexto, const char* dados, int tamanho)
{
    // The output callback contract: the number of bytes taken, or -1 to make libxml2 report a
    // write error.
    return (*static_cast<Consumidor*>(contexto))(dados, tamanho) ? tamanho : -1;
}

// Inclusive Canonical XML 1.0 without comments of the subset, handed out as it is made.
void Canonizar(xmlDoc* doc, const Subarvore& subarvore, Consumidor consumir)
{
    // The buffer keeps the address of the by-value parameter, which stays alive until the close
    // below.
    xmlOutputBufferPtr saida = xmlOutputBufferCreateIO(EscreverNoConsumidor, nullptr, &consumir, nullptr);
    if (saida == nullptr)
        throw EQvxDFeException("Erro ao canonizar o XML: memória insuficiente");
    const int resultado = xmlC14NExecute(doc, NoVisivel, const_cast<Subarvore*>(&subarvore), XML_C14N_1_0, nullptr, 0,
                                         saida);
    // Closing flushes what is still buffered and frees the buffer. It comes before the result is
    // tested so that a failure does not leak the buffer, and because a write error may only show
    // up in this flush.
    const int fechamento = xmlOutputBufferClose(saida);
    if (resultado < 0 || fechamento < 0)
        throw EQvxDFeException("Erro ao canonizar o XML para a assinatura");
}

struct LiberaMdCtx {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

namespace perfil_c14n {

// The view borrows the tree's memory, and a null string reads as empty.
std::string_view Texto(const xmlChar* t) { return t ? std::string_view(reinterpret_cast<const char*>(t)) : ""; }

// A namespace name C14N writes as it stands (libxml2 quotes it without escaping).
bool NamespaceSimples(std::string_view ns)
{
    for (const char c : ns)
        if (c <= ' ' || c > '~' || c == '&' || c == '<' || c == '>' || c == '"' || c == '\'')
            return false;
    return true;
}

void EscreverTexto(std::string& saida, std::string_view texto)
{
    // Start of the bytes not yet copied, so unescaped runs go out in one append. For a&b, the
    // ampersand at 1 flushes "a", adds the entity and sets this to 2; the append after the loop
    // adds "b".
    std::size_t corrido = 0;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const char* troca = nullptr;
        switch (texto[i]) {
        case '&': troca = "&amp;"; break;
        case '<': troca = "&lt;"; break;
        case '>': troca = "&gt;"; break;
        case '\r': troca = "&#xD;"; break;
        default: continue;
        }
        saida.append(texto.data() + corrido, i - corrido);
        saida += troca;
        corrido = i + 1;
    }
    saida.append(texto.data() + corrido, texto.size() - corrido);
}

// Unlike element text, the quote, tab and line feed are escaped and the greater-than sign stays. A
// raw tab or line feed would come back as a space when the value is parsed again.
void EscreverAtributo(std::string& saida, std::string_view valor)
{
    std::size_t corrido = 0;
    for (std::size_t i = 0; i < valor.size(); ++i) {
        const char* troca = nullptr;
        switch (valor[i]) {
        case '&': troca = "&amp;"; break;
        case '<': troca = "&lt;"; break;
        case '"': troca = "&quot;"; break;
        case '\t': troca = "&#x9;"; break;
        case '\n': troca = "&#xA;"; break;
        case '\r': troca = "&#xD;"; break;
        default: continue;
        }
        saida.append(valor.data() + corrido, i - corrido);
        saida += troca;
        corrido = i + 1;
    }
    saida.append(valor.data() + corrido, valor.size() - corrido);
}

struct AtributoSimples {
    std::string_view nome;
    std::string_view valor;
};

// Appends the element and its descendants, recursing once per level. False means something outside
// the plain shape was met, with the output left half written. `nsFora` is the default namespace in
// force around the element.
bool Elemento(const xmlNode* e, std::string_view nsFora, bool raiz, const xmlNode* excluido, std::string& saida)
{
    if (e->ns && e->ns->prefix)
        return false;
    std::string_view ns = nsFora;
    for (const xmlNs* d = e->nsDef; d; d = d->next) {
        if (d->prefix || !NamespaceSimples(Texto(d->href)))
            return false;
        ns = Texto(d->href);
    }
    saida += '<';
    saida += Texto(e->name);
    // Nothing has been rendered around the subset's root, so it states even an inherited
    // namespace: under a parent declaring N, the root writes xmlns N and a child still in N writes
    // nothing. A child that undeclares it writes an empty xmlns.
    if (ns != (raiz ? std::string_view() : nsFora)) {
        saida += " xmlns=\"";
        saida += ns;
        saida += '"';
    }
    std::array<AtributoSimples, 16> atributos;
    std::size_t quantos = 0;
    for (const xmlAttr* a = e->properties; a; a = a->next) {
        const xmlNode* valor = a->children;
        // A seventeenth attribute is refused before it could be stored past the array. A value
        // must be a single text node or empty; one split by an entity reference goes to libxml2.
        if (a->ns || quantos == atributos.size() ||
            (valor && (valor->type != XML_TEXT_NODE || valor->next != nullptr)))
            return false;
        const AtributoSimples novo{Texto(a->name), valor ? Texto(valor->content) : std::string_view()};
        // Insertion sort, as C14N orders attributes without a namespace by name. Given versao and
        // then Id, Id moves ahead, since uppercase letters compare lower.
        std::size_t j = quantos++;
        for (; j > 0 && atributos[j - 1].nome > novo.nome; --j)
            atributos[j] = atributos[j - 1];
        atributos[j] = novo;
    }
    for (std::size_t k = 0; k < quantos; ++k) {
        saida += ' ';
        saida += atributos[k].nome;
        saida += "=\"";
        EscreverAtributo(saida, atributos[k].valor);
        saida += '"';
    }
    // An empty element also gets a separate start and end tag, as the canonical form has no
    // self-closing tag.
    saida += '>';
    for (const xmlNode* filho = e->children; filho; filho = filho->next) {
        // Only the signature element goes; text around it, such as a line break, stays in the
        // digested bytes.
        if (filho == excluido)
            continue;
        if (filho->type == XML_ELEMENT_NODE) {
            if (!Elemento(filho, ns, false, excluido, saida))
                return false;
        } else if (filho->type == XML_TEXT_NODE) {
            EscreverTexto(saida, Texto(filho->content));
        } else {
            // Comments, CDATA sections, processing instructions and entity references are left to
            // libxml2.
            return false;
        }
    }
    saida += "</";
    saida += Texto(e->name);
    saida += '>';
    return true;
}

}  // namespace perfil_c14n

// The bytes the reference or SignedInfo digests: from the tree itself where it is plain, else
// by libxml2's C14N.
std::string CanonicoDoSubconjunto(xmlDoc* doc, const xmlNode* raiz, const xmlNode* excluido)
{
    std::string texto;
    // A failed attempt may leave part of the output in `texto`; the fallback builds its own
    // string, so that part is dropped.
    if (CanonizarSimples(raiz, excluido, texto))
        return texto;
    return CanonizarComLibXml2(doc, raiz, excluido);
}

std::string DigestDoCanonico(const std::string& canonico, const EVP_MD* md)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int tamanho = 0;
    if (EVP_Digest(canonico.data(), canonico.size(), digest.data(), &tamanho, md, nullptr) != 1)
        throw EQvxDFeException("Erro ao calcular o digest: " + ErrosOpenSSL());
    // Raw bytes, 20 for SHA-1 or 32 for SHA-256. The length is passed because a digest may contain
    // zero bytes.
    return std::string(reinterpret_cast<const char*>(digest.data()), tamanho);
}

std::string DigestDaReferencia(xmlDoc* doc, const TPerfilAssinaturaFiscal& perfil, const xmlNode* alvo)
{
    return DigestDoCanonico(CanonicoDoSubconjunto(doc, alvo, perfil.assinatura), perfil.digestReferencia);
}

// The canonical SignedInfo, the text that RSA signs.
std::string SignedInfoCanonico(xmlDoc* doc, const TPerfilAssinaturaFiscal& perfil)
{
    // Read from the tree at each call, so when signing, DigestValue must already be filled in.
    return CanonicoDoSubconjunto(doc, perfil.signedInfo, nullptr);
}

void DefinirTexto(xmlNode* no, const std::string& texto)
{
    // xmlNodeSetContent interprets entity references in its input. The Base64 text given here has
    // no ampersand, so it goes in literally and replaces the old content.
    xmlNodeSetContent(no, reinterpret_cast<const xmlChar*>(texto.c_str()));
}

bool ConteudoBase64(xmlNode* no, std::string& dados)
{
    // The returned copy belongs to the caller, so it is freed once decoded. Null is decoded as
    // empty text.
    xmlChar* conteudo = xmlNodeGetContent(no);
    const bool ok = DecodeBase64(conteudo ? reinterpret_cast<const char*>(conteudo) : "", dados);
    xmlFree(conteudo);
    return ok;
}

}  // namespace

bool CanonizarSimples(const xmlNode* raiz, const xmlNode* excluido, std::string& saida)
{
    // The default namespace in force at the subset's root; a prefixed declaration or an
    // attribute in a namespace (xml:lang) above it would be carried into the subset.
    std::optional<std::string_view> ns;
    // Starts at the parent, because Elemento checks the root's own declarations and attributes.
    for (const xmlNode* n = raiz->parent; n && n->type == XML_ELEMENT_NODE; n = n->parent) {
        for (const xmlNs* d = n->nsDef; d; d = d->next) {
            if (d->prefix)
                return false;
            // The climb goes outwards, so the first declaration found is the one in force. The
            // optional tells "none seen" from an empty xmlns, which must still hide a declaration
            // further out.
            if (!ns)
                ns = perfil_c14n::Texto(d->href);
        }
        for (const xmlAttr* a = n->properties; a; a = a->next)
            if (a->ns)
                return false;
    }
    saida.clear();
    saida.reserve(4096);
    return perfil_c14n::Elemento(raiz, ns.value_or(std::string_view()), true, excluido, saida);
}

std::string CanonicoDaReferencia(xmlDoc* doc, const xmlNode* raiz, const xmlNode* excluido)
{
    return CanonicoDoSubconjunto(doc, raiz, excluido);
}

std::string CanonizarComLibXml2(xmlDoc* doc, const xmlNode* raiz, const xmlNode* excluido)
{
    std::string texto;
    Canonizar(doc, {raiz, excluido}, [&](const char* dados, int n) {
        texto.append(dados, static_cast<std::size_t>(n));
        return true;
    });
    return texto;
}

std::optional<TPerfilAssinaturaFiscal> LerPerfilAssinaturaFiscal(xmlNode* assinatura, std::string* motivo)
{
    // Each refusal leaves through here; the reason is written only if the caller asked for one.
    const auto fora = [motivo](const char* parte) -> std::optional<TPerfilAssinaturaFiscal> {
        if (motivo)
            *motivo = parte;
        return std::nullopt;
    };
    TPerfilAssinaturaFiscal p;
    p.assinatura = assinatura;
    // The three siblings are fetched before any is tested; a missing one just yields null, which
    // EhDSig refuses below.
    p.signedInfo = ElementoDesde(assinatura->children);
    p.signatureValue = ProximoElemento(p.signedInfo);
    xmlNode* keyInfo = ProximoElemento(p.signatureValue);
    // The order matters: the children of SignatureValue are read only after EhDSig has shown that
    // it is not null.
    if (!EhDSig(p.signedInfo, "SignedInfo") || !EhDSig(p.signatureValue, "SignatureValue") ||
        ElementoDesde(p.signatureValue->children) != nullptr)
        return fora("os elementos SignedInfo e SignatureValue não são os do leiaute");
    // KeyInfo may be absent, but whatever follows SignatureValue must be KeyInfo, with no element
    // after it.
    if (keyInfo && (!EhDSig(keyInfo, "KeyInfo") || ProximoElemento(keyInfo) != nullptr || !KeyInfoDoPerfil(keyInfo)))
        return fora("o certificado (KeyInfo) ou outro elemento após SignatureValue não é o do leiaute");

    // SignedInfo is read by position: canonicalization method, signature method, then one
    // reference.
    xmlNode* canonicalizacao = ElementoDesde(p.signedInfo->children);
    xmlNode* metodo = ProximoElemento(canonicalizacao);
    xmlNode* referencia = ProximoElemento(metodo);
    if (!EhMetodo(canonicalizacao, "CanonicalizationMethod", kC14N))
        return fora("o método de canonicalização (CanonicalizationMethod) não é o do leiaute");
    p.digestAssinatura = DigestDoMetodo(metodo, "SignatureMethod", kXmlDsigRsaSha1, kRsaSha256);
    if (!p.digestAssinatura)
        return fora("o método de assinatura (SignatureMethod) não é RSA-SHA1 nem RSA-SHA256");
    if (!EhDSig(referencia, "Reference") || ProximoElemento(referencia) != nullptr)
        return fora("SignedInfo não traz exatamente uma referência (Reference) e nada mais");

    xmlNode* transforms = ElementoDesde(referencia->children);
    xmlNode* digestMethod = ProximoElemento(transforms);
    p.digestValue = ProximoElemento(digestMethod);
    // DigestMethod is not tested here; DigestDoMetodo checks its name and algorithm just below.
    if (!EhDSig(transforms, "Transforms") || !EhDSig(p.digestValue, "DigestValue") ||
        ProximoElemento(p.digestValue) != nullptr || ElementoDesde(p.digestValue->children) != nullptr)
        return fora("a referência (Reference) não traz só Transforms, DigestMethod e DigestValue");
    p.digestReferencia = DigestDoMetodo(digestMethod, "DigestMethod", kXmlDsigSha1, kSha256);
    if (!p.digestReferencia)
        return fora("o método de resumo (DigestMethod) não é SHA-1 nem SHA-256");
    xmlNode* envelopada = ElementoDesde(transforms->children);
    xmlNode* c14n = ProximoElemento(envelopada);
    // The order counts as well as the pair: enveloped-signature first, then C14N, with no third
    // transform.
    if (!EhMetodo(envelopada, "Transform", kEnveloped) || !EhMetodo(c14n, "Transform", kC14N) ||
        ProximoElemento(c14n) != nullptr)
        return fora("as transformações (Transforms) não são exatamente enveloped-signature e C14N");

    // One same-document reference by identifier, and no other attribute that could change it.
    for (const xmlAttr* a = referencia->properties; a; a = a->next)
        if (std::string_view(reinterpret_cast<const char*>(a->name)) != "URI" || a->ns != nullptr)
            return fora("a referência (Reference) traz atributos além de URI");
    const std::string uri = AtributoXml(referencia, "URI");
    // A lone "#" or an empty URI, which would mean the whole document, is refused. "#NFe1" passes
    // and gives the identifier NFe1.
    if (uri.size() < 2 || uri[0] != '#')
        return fora("a referência (Reference) não aponta para um grupo pelo seu Id (URI=\"#Id\")");
    p.id = uri.substr(1);
    return p;
}

TSelecaoAssinatura SelecionarAssinaturaFiscal(xmlNode* documento, xmlNode* assinado, const std::string& IdAttr)
{
    TSelecaoAssinatura s;
    std::vector<xmlNode*> assinaturas;
    // A std::function, because the search calls itself for the children while the loop covers the
    // siblings.
    const std::function<void(xmlNode*)> procurar = [&](xmlNode* no) {
        for (; no; no = no->next)
            if (no->type == XML_ELEMENT_NODE) {
                if (NomeLocal(no) == "Signature")
                    assinaturas.push_back(no);
                // The search also enters a Signature it has just counted, so one nested inside
                // another makes two.
                procurar(no->children);
            }
    };
    // Starting at the children leaves out `documento` itself and its siblings.
    procurar(documento->children);
    s.quantas = assinaturas.size();
    const std::string nomeAssinado(NomeLocal(assinado));
    if (assinaturas.empty()) {
        s.recusa = "Assinatura não encontrada no XML";
        return s;
    }
    // Cleared before the refusals below, so a caller can tell an unsigned document from one whose
    // signature was refused.
    s.ausente = false;
    if (assinaturas.size() > 1) {
        s.recusa = "O documento traz mais de uma assinatura (Signature): só é aceita a assinatura do grupo " + nomeAssinado;
        return s;
    }
    xmlNode* assinatura = assinaturas.front();
    if (assinatura->parent != documento || !EhDSig(assinatura, "Signature")) {
        s.recusa = "A assinatura (Signature) do documento não está no seu lugar nem no namespace das assinaturas XML";
        return s;
    }
    // Set before the profile is read, so the node is available even when its shape is then
    // refused.
    s.assinatura = assinatura;
    std::string motivo;
    auto perfil = LerPerfilAssinaturaFiscal(assinatura, &motivo);
    if (!perfil) {
        s.recusa = "A assinatura do documento está fora do padrão das assinaturas fiscais: " + motivo;
        return s;
    }
    const std::string nomeId = IdAttr.empty() ? "Id" : IdAttr;
    // The refusal is decided here, by comparing with the identifier of the element the caller
    // expects to be signed. The search below only chooses the wording.
    if (perfil->id != AtributoXml(assinado, nomeId.c_str())) {
        bool existe = false;
        const std::function<void(xmlNode*)> buscarId = [&](xmlNode* no) {
            for (; no && !existe; no = no->next)
                if (no->type == XML_ELEMENT_NODE) {
                    existe = AtributoXml(no, nomeId.c_str()) == perfil->id;
                    buscarId(no->children);
                }
        };
        // Covers the whole document from its root, not just `documento`, so the message says the
        // identifier is missing only when no element carries it.
        buscarId(xmlDocGetRootElement(documento->doc));
        s.recusa = "A assinatura não se refere ao elemento " + nomeAssinado;
        if (!existe)
            s.recusa += ": a sua referência (URI=\"#" + perfil->id + "\") não aponta para nenhum elemento do documento";
        return s;
    }
    s.perfil = std::move(perfil);
    return s;
}

xmlNode* ElementoDoIdentificador(xmlDoc* doc, const std::string& id)
{
    // Finds only identifiers registered with the document; an attribute merely named Id is not
    // found until it is registered. The element returned still belongs to the document.
    xmlAttr* atributo = xmlGetID(doc, reinterpret_cast<const xmlChar*>(id.c_str()));
    return atributo && atributo->parent && atributo->parent->type == XML_ELEMENT_NODE ? atributo->parent : nullptr;
}

void AssinarPerfilFiscal(xmlDoc* doc, const TPerfilAssinaturaFiscal& perfil, xmlNode* alvo, EVP_PKEY* chavePrivada)
{
    // Must come first: SignedInfo contains DigestValue, so signing before this would cover its old
    // text. Filling it leaves the target's digest unchanged, because the signature is excluded
    // from those bytes.
    DefinirTexto(perfil.digestValue, EncodeBase64(DigestDaReferencia(doc, perfil, alvo)));

    DefinirTexto(perfil.signatureValue,
                 EncodeBase64(AssinarComChave(chavePrivada, perfil.digestAssinatura, SignedInfoCanonico(doc, perfil))));
}

std::optional<TResultadoVerificacao> VerificarPerfilFiscal(xmlDoc* doc, const TPerfilAssinaturaFiscal& perfil,
                                                           xmlNode* alvo, EVP_PKEY* chavePublica,
                                                           std::string* canonicoVerificado)
{
    std::string digestEscrito;
    std::string assinatura;
    // Both values are decoded before any hashing, so a malformed one gives none and not a
    // divergence.
    if (!ConteudoBase64(perfil.digestValue, digestEscrito) || !ConteudoBase64(perfil.signatureValue, assinatura))
        return std::nullopt;
    std::string canonico = CanonicoDoSubconjunto(doc, alvo, perfil.assinatura);
    // Compares decoded bytes, so a written digest of the wrong length simply differs. A mismatch
    // returns before the public key is used.
    if (DigestDoCanonico(canonico, perfil.digestReferencia) != digestEscrito)
        return TResultadoVerificacao::DigestDiverge;
    // Filled as soon as the digest matches, so it is also set when the result is
    // AssinaturaDiverge; only Valida says that the signature covers these bytes.
    if (canonicoVerificado)
        *canonicoVerificado = std::move(canonico);

    // SignedInfo is canonicalised as it stands in the document, which ties the digest just checked
    // to the RSA signature.
    return ConfereAssinatura(chavePublica, perfil.digestAssinatura, assinatura, SignedInfoCanonico(doc, perfil))
               ? TResultadoVerificacao::Valida
               : TResultadoVerificacao::AssinaturaDiverge;
}

}  // namespace qvx
