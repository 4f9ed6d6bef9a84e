/*
 * Signs, verifies and schema-validates XML through libxml2. Signing first works on the text alone,
 * then on a parsed tree, where a direct RSA path is tried before xmlsec1 takes over. Verification
 * parses the document, registers its identifiers, settles on one signature and follows the same
 * order, direct check first; the strict fiscal check has no xmlsec1 fallback. Verification keys,
 * the key manager and parsed schemas are cached in the object until its destructor; no lock guards
 * them here, so one object serves one thread at a time. Signing reports trouble by throwing, while
 * a refused document returns false with a message.
 */
#include "fiscal/core/ssl/dfe_ssl_xmlsign_libxml2.h"

#include <libxml/parser.h>
#include <libxml/valid.h>
#include <libxml/xmlsave.h>
#include <libxml/xmlschemas.h>
#include <openssl/x509.h>
#include <xmlsec/base64.h>
#include <xmlsec/crypto.h>
#include <xmlsec/keysmngr.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/openssl/x509.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmltree.h>

#include <mutex>
#include <utility>
#include <vector>

#include "fiscal/core/ssl/assinatura_perfil_fiscal.h"
#include "fiscal/core/ssl/assinatura_texto.h"
#include "fiscal/core/ssl/assinatura_xml.h"
#include "fiscal/core/ssl/atributo_xml.h"
#include "fiscal/core/ssl/dfe_ssl.h"
#include "fiscal/core/ssl/ssl_util.h"
#include "fiscal/core/xml/xml_seguro.h"

namespace qvx {

namespace {

const char* const NamespaceDSig = "http://www.w3.org/2000/09/xmldsig#";
// Both messages are shared by the direct check and the xmlsec1 check, so a refusal reads the same
// whichever route found it.
const char* const MensagemDigestDiverge = "Assinatura inválida: o conteúdo assinado foi alterado (DigestValue não confere)";
const char* const MensagemAssinaturaDiverge = "Assinatura inválida: SignatureValue não confere com o certificado";

// Destroying the context also destroys the key in its signKey, so a key placed there must belong
// to the context alone.
struct LiberaDSigCtx {
    void operator()(xmlSecDSigCtx* c) const { xmlSecDSigCtxDestroy(c); }
};
using DSigCtxPtr = std::unique_ptr<xmlSecDSigCtx, LiberaDSigCtx>;

// A null pointer becomes an empty text; libxml2 returns null for many absent values.
std::string TextoDe(const xmlChar* texto) { return texto ? reinterpret_cast<const char*>(texto) : ""; }

// The name of the signature element: "ds:Signature", "./Signature" and the like name "Signature".
std::string NomeDaAssinatura(const std::string& SignatureNode)
{
    // The cut is made after the last colon or slash: "./ds:Signature" is cut at the colon and
    // gives "Signature". An empty text, or one that ends in a separator, leaves nothing and falls
    // back to the default name.
    const auto corte = SignatureNode.find_last_of(":/");
    std::string nome = corte == std::string::npos ? SignatureNode : SignatureNode.substr(corte + 1);
    return nome.empty() ? "Signature" : nome;
}

// The namespace is compared by its address and not by its prefix, so a prefixed and an unprefixed
// signature both match, while an element of the same name outside the XML-DSig namespace does not.
bool EhAssinatura(const xmlNode* no, const std::string& nome)
{
    return no->type == XML_ELEMENT_NODE && NomeLocal(no) == nome && no->ns &&
           TextoDe(no->ns->href) == NamespaceDSig;
}

// Walks `no`, its following siblings and all their descendants in document order. To stay inside
// one element, pass its children, not the element itself. The walk cannot be stopped early, so
// visitors that want the first match must guard against later ones, and a visitor must not free
// the node it is given, since its links are read afterwards.
template <class F>
void PercorrerElementos(xmlNode* no, F&& visitar)
{
    for (; no; no = no->next)
        if (no->type == XML_ELEMENT_NODE) {
            visitar(no);
            PercorrerElementos(no->children, visitar);
        }
}

// First match in document order, by local name only; the test on `achado` keeps later matches from
// replacing it.
xmlNode* PrimeiroElemento(xmlNode* raiz, const std::string& nome)
{
    xmlNode* achado = nullptr;
    PercorrerElementos(raiz, [&](xmlNode* no) {
        if (!achado && NomeLocal(no) == nome)
            achado = no;
    });
    return achado;
}

// The element that closes last (its end tag is the last one of that name in the text).
xmlNode* UltimoElemento(xmlNode* no, const std::string& nome)
{
    xmlNode* achado = nullptr;
    for (; no; no = no->next)
        if (no->type == XML_ELEMENT_NODE) {
            // The children are tried before the element itself, so an outer element replaces its
            // inner namesake, whose end tag comes earlier. Each later sibling with a match
            // replaces what came before it.
            if (xmlNode* interno = UltimoElemento(no->children, nome))
                achado = interno;
            if (NomeLocal(no) == nome)
                achado = no;
        }
    return achado;
}

// Looks at direct children only, so a signature nested deeper, which belongs to another element,
// is not taken. A null `pai` is accepted because UltimoElemento may find nothing.
xmlNode* AssinaturaFilha(xmlNode* pai, const std::string& nome)
{
    if (pai == nullptr)
        return nullptr;
    for (xmlNode* no = pai->children; no; no = no->next)
        if (EhAssinatura(no, nome))
            return no;
    return nullptr;
}

std::string ConteudoDe(xmlNode* no)
{
    // libxml2 hands over an allocated copy of the text, which has to be released here once it is
    // in the string.
    xmlChar* conteudo = xmlNodeGetContent(no);
    std::string r = TextoDe(conteudo);
    xmlFree(conteudo);
    return r;
}

// Whether the SignedInfo of `assinatura` holds, as a child, one Reference naming the identifier
// of `assinado`, and the signature no other element named Reference anywhere.
bool ReferenciaUnicaAo(xmlNode* assinatura, const xmlNode* assinado, const std::string& IdAttr)
{
    std::vector<xmlNode*> referencias;
    // References are gathered at every depth, so one inside an Object or a Manifest also raises
    // the count and makes the answer false.
    PercorrerElementos(assinatura->children, [&](xmlNode* no) {
        if (NomeLocal(no) == "Reference")
            referencias.push_back(no);
    });
    const std::string id = AtributoXml(assinado, IdAttr.empty() ? "Id" : IdAttr.c_str());
    // The test for an empty identifier matters: without it, an element with no identifier would
    // match a URI of just "#". With the identifier "A1", only the URI "#A1" is accepted.
    return referencias.size() == 1 && referencias.front()->parent && referencias.front()->parent->parent == assinatura &&
           NomeLocal(referencias.front()->parent) == "SignedInfo" && !id.empty() &&
           AtributoXml(referencias.front(), "URI") == "#" + id;
}

// Declares the identifier attributes, so that "#Id" references find their element; the same
// identifier twice is refused, since it would let a signature cover another element.
bool RegistrarIds(xmlDoc* doc, const std::string& IdAttr, std::string& erro)
{
    const std::string nome = IdAttr.empty() ? "Id" : IdAttr;
    bool ok = true;
    PercorrerElementos(xmlDocGetRootElement(doc), [&](xmlNode* no) {
        // Asking with a null namespace finds only the unprefixed attribute.
        xmlAttr* atributo = xmlHasNsProp(no, reinterpret_cast<const xmlChar*>(nome.c_str()), nullptr);
        // The walk goes on after a repeated identifier, so this test makes the remaining visits do
        // nothing and keeps the message of the first repetition.
        if (!ok || atributo == nullptr)
            return;
        xmlChar* valor = xmlNodeListGetString(doc, atributo->children, 1);
        if (valor && xmlGetID(doc, valor) != nullptr) {
            erro = "Identificador " + nome + "=\"" + TextoDe(valor) + "\" repetido no XML";
            ok = false;
        } else if (valor) {
            // The document keeps its own copy of the value, so the local one is freed either way.
            xmlAddID(nullptr, doc, valor, atributo);
        }
        xmlFree(valor);
    });
    return ok;
}

// Same-document references only, and only the transforms and algorithms of the fiscal layouts.
void RestringirAlgoritmos(xmlSecDSigCtx* ctx)
{
    // An empty URI means the whole document and "#Id" an element in it; with only these two kinds
    // enabled, a reference cannot make the library open a file or a network address.
    ctx->enabledReferenceUris =
        static_cast<xmlSecTransformUriType>(xmlSecTransformUriTypeEmpty | xmlSecTransformUriTypeSameDocument);
    // xmlsec1 takes an empty list as no restriction, and the first entry turns the list into the
    // full set of what is accepted. Digests belong to this list because they run as the last
    // transform of a reference; XPath and XSLT are absent and therefore refused.
    for (auto id : {xmlSecTransformEnvelopedId, xmlSecTransformInclC14NId, xmlSecTransformInclC14NWithCommentsId,
                    xmlSecTransformExclC14NId, xmlSecTransformExclC14NWithCommentsId, xmlSecTransformSha1Id,
                    xmlSecTransformSha256Id, xmlSecTransformSha512Id})
        xmlSecDSigCtxEnableReferenceTransform(ctx, id);
    // The list for SignedInfo itself: canonicalisation and the RSA signature methods. The
    // enveloped transform has no place here, as it applies to references only.
    for (auto id : {xmlSecTransformInclC14NId, xmlSecTransformInclC14NWithCommentsId, xmlSecTransformExclC14NId,
                    xmlSecTransformExclC14NWithCommentsId, xmlSecTransformRsaSha1Id, xmlSecTransformRsaSha256Id,
                    xmlSecTransformRsaSha512Id})
        xmlSecDSigCtxEnableSignatureTransform(ctx, id);
}

// Builds a key with the private key and its certificate, so that xmlsec1 can both sign and fill in
// the X509 data. The caller owns the result. Both members of `credencial` must be set.
xmlSecKeyPtr ChaveDeAssinatura(const TCredencialTLS& credencial)
{
    xmlSecKeyPtr chave = xmlSecKeyCreate();
    // Adopting takes over one reference, so an extra one is added first; the credential keeps its
    // own and stays usable after the key is destroyed.
    EVP_PKEY_up_ref(credencial.chavePrivada.get());
    xmlSecKeyDataPtr valor = xmlSecOpenSSLEvpKeyAdopt(credencial.chavePrivada.get());
    xmlSecKeyDataPtr x509 = chave && valor && xmlSecKeySetValue(chave, valor) == 0
                                ? xmlSecKeyEnsureData(chave, xmlSecOpenSSLKeyDataX509Id)
                                : nullptr;
    X509_up_ref(credencial.certificado.get());
    if (x509 == nullptr || xmlSecOpenSSLKeyDataX509AdoptCert(x509, credencial.certificado.get()) < 0) {
        // With no X509 data the adopt call was never made, so the reference added above is still
        // ours to drop.
        if (x509 == nullptr)
            X509_free(credencial.certificado.get());
        if (chave)
            xmlSecKeyDestroy(chave);
        throw EQvxDFeException("Erro ao preparar a chave do certificado para a assinatura XML");
    }
    return chave;
}

// Appends the signature element `modelo` to `pai`, parsed in its place in the tree (the
// document is not read again).
xmlNode* AcrescentarAssinatura(xmlNode* pai, const std::string& modelo)
{
    // Parsing in the context of `pai` lets the new nodes see the namespaces in scope there.
    // `modelo` must hold a single element, since the result is linked as one child.
    xmlNode* lista = nullptr;
    if (xmlParseInNodeContext(pai, modelo.data(), static_cast<int>(modelo.size()), XML_PARSE_NONET, &lista) !=
            XML_ERR_OK ||
        lista == nullptr) {
        // A failed parse may still leave nodes behind; they are not yet part of the tree, so
        // nothing else would free them.
        xmlFreeNodeList(lista);
        return nullptr;
    }
    // The element becomes the last child of `pai`, just before its end tag, and from here on is
    // freed with the document.
    return xmlAddChild(pai, lista);
}

std::string Serializar(xmlDoc* doc, bool comDeclaracao)
{
    xmlBufferPtr buffer = xmlBufferCreate();
    // No formatting option is given, so libxml2 adds no indentation; blanks added now would change
    // content that has already been digested. The declaration is written only when asked for.
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, "UTF-8", comDeclaracao ? 0 : XML_SAVE_NO_DECL);
    xmlSaveDoc(save, doc);
    // Closing the save context flushes it, so the buffer may only be read after this call.
    xmlSaveClose(save);
    std::string r(reinterpret_cast<const char*>(xmlBufferContent(buffer)), static_cast<std::size_t>(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    return r;
}

}  // namespace

// xmlsec1 has to be initialised before any other call to it, hence the first statement.
TDFeSSLXmlSignLibXml2::TDFeSSLXmlSignLibXml2(TDFeSSL& ADFeSSL) : TDFeSSLXmlSignClass(ADFeSSL)
{
    GarantirXmlSec();
    // The signed text goes out without line breaks, so xmlsec1 may write none into the values
    // it signs (a SHA-512 DigestValue is longer than its default line); it takes no zero.
    static std::once_flag uma;
    // The line size is a setting of the whole library, so one call serves every object. A SHA-512
    // digest has 64 bytes, which make 88 Base64 characters, far below the 1048576 set here.
    std::call_once(uma, [] { xmlSecBase64SetDefaultLineSize(1 << 20); });
}

TDFeSSLXmlSignLibXml2::~TDFeSSLXmlSignLibXml2()
{
    // The maps hold plain library pointers, which their own destruction would not release.
    for (auto& [arquivo, lido] : FSchemas)
        xmlSchemaFree(lido.schema);
    if (FGerenciadorChaves)
        xmlSecKeysMngrDestroy(FGerenciadorChaves);
    for (auto& [certificado, chave] : FChavesVerificacao)
        xmlSecKeyDestroy(chave);
}

// The returned key stays owned by the cache: callers must not destroy it, nor keep it past a later
// call, which may empty the cache. Null means that the text could not be turned into a key; such
// failures are not cached. The text is the lookup key exactly as written, so the same certificate
// with other line breaks gets a second entry.
xmlSecKeyPtr TDFeSSLXmlSignLibXml2::ChaveDoCertificado(const std::string& certificadoBase64)
{
    if (auto achada = FChavesVerificacao.find(certificadoBase64); achada != FChavesVerificacao.end())
        return achada->second;
    std::string der;
    if (!DecodeBase64(certificadoBase64, der))
        return nullptr;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
    X509* certificado = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
    if (certificado == nullptr)
        return nullptr;
    xmlSecKeyDataPtr publica = xmlSecOpenSSLX509CertGetKey(certificado);
    // The key data holds what it needs of the public key, so the certificate can go at once.
    X509_free(certificado);
    xmlSecKeyPtr chave = publica ? xmlSecKeyCreate() : nullptr;
    if (chave == nullptr || xmlSecKeySetValue(chave, publica) < 0) {
        if (chave)
            xmlSecKeyDestroy(chave);
        else if (publica)
            xmlSecKeyDataDestroy(publica);
        return nullptr;
    }
    // With sixteen keys stored, the next new certificate clears them all and is then kept alone.
    // The exchange empties the map before the keys are destroyed, so it holds no dangling pointer
    // meanwhile.
    if (FChavesVerificacao.size() >= 16)  // a handful of issuers in practice
        for (auto& [c, k] : std::exchange(FChavesVerificacao, {}))
            xmlSecKeyDestroy(k);
    FChavesVerificacao.emplace(certificadoBase64, chave);
    return chave;
}

// The certificate is loaded first, since the credential is asked for right after. The result is
// never null, and sharing it keeps the private key alive for as long as the caller signs.
std::shared_ptr<const TCredencialTLS> TDFeSSLXmlSignLibXml2::CredencialParaAssinar()
{
    FpDFeSSL.CarregarCertificadoSeNecessario();
    auto credencial = FpDFeSSL.SSLCryptClass().CredencialTLS();
    if (!credencial)
        throw EQvxDFeException("A assinatura XML precisa do certificado digital com a chave privada (SSLCryptLib "
                               "cryOpenSSL)");
    return credencial;
}

std::string TDFeSSLXmlSignLibXml2::Assinar(const std::string& ConteudoXML, const std::string& docElement,
                                           const std::string& infElement, const std::string& SignatureNode,
                                           const std::string& SelectionNamespaces, const std::string& IdSignature,
                                           const std::string& IdAttr)
{
    // No value means that the text route does not cover this request, not that signing failed; the
    // tree route then starts again from the untouched input. Exceptions are not caught, so a
    // missing certificate ends the call here.
    if (auto assinado = AssinarNoTexto(ConteudoXML, docElement, SignatureNode, IdSignature, IdAttr))
        return std::move(*assinado);
    return AssinarNaArvore(ConteudoXML, docElement, infElement, SignatureNode, SelectionNamespaces, IdSignature,
                           IdAttr);
}

std::optional<std::string> TDFeSSLXmlSignLibXml2::AssinarNoTexto(const std::string& ConteudoXML,
                                                                 const std::string& docElement,
                                                                 const std::string& SignatureNode,
                                                                 const std::string& IdSignature,
                                                                 const std::string& IdAttr)
{
    const auto credencial = CredencialParaAssinar();
    // The certificate goes in as the finished text writes it; a signature identifier only
    // through the tree.
    const std::string& certificadoBase64 = FpDFeSSL.DadosCertificado().DERBase64();
    if (certificadoBase64.empty() || !IdSignature.empty())
        return std::nullopt;
    TAssinaturaNoTexto pedido;
    pedido.docElement = docElement;
    const std::string nomeAssinatura = NomeDaAssinatura(SignatureNode);
    pedido.nomeAssinatura = nomeAssinatura;
    pedido.idAttr = IdAttr;
    pedido.digest = FpDFeSSL.SSLDgst();
    // Only borrowed: `credencial` has to live until the signing call below returns.
    pedido.chavePrivada = credencial->chavePrivada.get();
    // Line breaks go before the digest is computed. AjustarXMLAssinado removes them at the end
    // anyway, and removing them only then would leave a digest of other bytes.
    auto assinado = qvx::AssinarNoTexto(SemQuebrasDeLinha(ConteudoXML), pedido);
    if (!assinado)
        return std::nullopt;
    return AjustarXMLAssinado(*assinado, certificadoBase64);
}

std::string TDFeSSLXmlSignLibXml2::AssinarNaArvore(const std::string& ConteudoXML, const std::string& docElement,
                                                   const std::string& /*infElement*/,
                                                   const std::string& SignatureNode,
                                                   const std::string& /*SelectionNamespaces*/,
                                                   const std::string& IdSignature, const std::string& IdAttr)
{
    const auto credencial = CredencialParaAssinar();

    // The signed text goes out without line breaks (AjustarXMLAssinado), so none may be signed.
    std::string xml = SemQuebrasDeLinha(ConteudoXML);
    // Searching backwards from position zero tests the start of the text only. The answer lets the
    // output carry a declaration exactly when the input began with one.
    const bool comDeclaracao = xml.rfind("<?xml", 0) == 0;
    const std::string nomeAssinatura = NomeDaAssinatura(SignatureNode);

    ColetorErrosXml coletor;
    std::string erro;
    XmlDocPtr doc = LerXmlSeguro(xml, erro);
    if (!doc)
        throw EQvxDFeException("Erro ao assinar: " + erro);
    // Without a `docElement` the root is used. Otherwise it is the element that closes last, which
    // matches where AdicionarSignatureElement puts its template in a text.
    auto elementoDoc = [&] {
        xmlNode* raiz = xmlDocGetRootElement(doc.get());
        return docElement.empty() ? raiz : UltimoElemento(raiz, docElement);
    };
    if (elementoDoc() == nullptr)
        throw EQvxDFeException("Erro ao assinar: elemento " + docElement + " não encontrado no XML");
    // A signature element already present is filled in as it stands, with the algorithms it names;
    // a template is added only when there is none.
    xmlNode* assinatura = AssinaturaFilha(elementoDoc(), nomeAssinatura);
    if (assinatura == nullptr) {
        const std::string modelo =
            SignatureElement(EncontrarURI(xml, docElement, IdAttr), true, IdSignature, FpDFeSSL.SSLDgst());
        if (AcrescentarAssinatura(elementoDoc(), modelo) == nullptr)
            throw EQvxDFeException("Erro ao assinar: " + coletor.Texto("modelo da assinatura inválido"));
        // Searched again by name instead of taking the node just added: when `SignatureNode` asks
        // for a name that the template does not bear, nothing is found and the call fails here.
        assinatura = AssinaturaFilha(elementoDoc(), nomeAssinatura);
        if (assinatura == nullptr)
            throw EQvxDFeException("Erro ao assinar: elemento " + nomeAssinatura + " não encontrado em " + docElement);
    }
    // Has to come after the template is in the tree, so that the signature's own identifier also
    // counts as a possible repetition, and before signing, which looks up the referenced element
    // by identifier.
    if (!RegistrarIds(doc.get(), IdAttr, erro))
        throw EQvxDFeException("Erro ao assinar: " + erro);

    const std::string certificadoBase64 = FpDFeSSL.DadosCertificado().DERBase64();
    // False means that nothing was signed yet, so xmlsec1 can still take the same element.
    if (!AssinarPerfilFiscalSePossivel(doc.get(), assinatura, *credencial, certificadoBase64))
        AssinarComXmlSec(assinatura, *credencial, coletor);
    return AjustarXMLAssinado(Serializar(doc.get(), comDeclaracao), certificadoBase64);
}

bool TDFeSSLXmlSignLibXml2::AssinarPerfilFiscalSePossivel(xmlDoc* doc, xmlNode* assinatura,
                                                          const TCredencialTLS& credencial,
                                                          const std::string& certificadoBase64)
{
    // The certificate goes in as the finished text writes it; RSA keys only.
    if (certificadoBase64.empty() || EVP_PKEY_base_id(credencial.chavePrivada.get()) != EVP_PKEY_RSA)
        return false;
    const auto perfil = LerPerfilAssinaturaFiscal(assinatura);
    xmlNode* alvo = perfil ? ElementoDoIdentificador(doc, perfil->id) : nullptr;
    // Reached both when the signature has another shape and when its identifier names no element;
    // the signing step has not run in either case.
    if (alvo == nullptr)
        return false;
    AssinarPerfilFiscal(doc, *perfil, alvo, credencial.chavePrivada.get());
    return true;
}

void TDFeSSLXmlSignLibXml2::AssinarComXmlSec(xmlNode* assinatura, const TCredencialTLS& credencial,
                                             const ColetorErrosXml& coletor)
{
    // No key manager is needed, because the key is set directly below.
    DSigCtxPtr ctx(xmlSecDSigCtxCreate(nullptr));
    if (!ctx)
        throw EQvxDFeException("Erro ao assinar: contexto de assinatura indisponível");
    RestringirAlgoritmos(ctx.get());
    // The context takes over the key and frees it when `ctx` goes out of scope, also when signing
    // throws.
    ctx->signKey = ChaveDeAssinatura(credencial);
    if (xmlSecDSigCtxSign(ctx.get(), assinatura) < 0)
        throw EQvxDFeException("Erro ao assinar o XML: " + coletor.Texto("motivo não informado pela biblioteca"));
}

// The chosen signature together with the document it lives in. The node pointers point into `doc`,
// so they are valid only while this structure exists.
struct TDFeSSLXmlSignLibXml2::AssinaturaEscolhida {
    XmlDocPtr doc;
    xmlNode* assinado = nullptr;
    TSelecaoAssinatura selecao;
};

// Parses the text and finds the one `infElement` and the signature that goes with it. True means
// only that the selection was made: callers still have to look at `selecao.perfil` and, when it is
// empty, at `selecao.recusa`.
bool TDFeSSLXmlSignLibXml2::EscolherAssinatura(const std::string& ConteudoXML, const std::string& infElement,
                                               const std::string& IdAttr, AssinaturaEscolhida& escolhida,
                                               std::string& MsgErro)
{
    escolhida.doc = LerXmlSeguro(ConteudoXML, MsgErro);
    if (!escolhida.doc || !RegistrarIds(escolhida.doc.get(), IdAttr, MsgErro))
        return false;
    // Counts all matches but remembers only the first. Two elements of that name give 2 and a
    // refusal, as it would be unclear which of them the caller will read as signed.
    int quantos = 0;
    PercorrerElementos(xmlDocGetRootElement(escolhida.doc.get()), [&](xmlNode* no) {
        if (NomeLocal(no) == infElement && quantos++ == 0)
            escolhida.assinado = no;
    });
    if (quantos != 1) {
        MsgErro = quantos == 0 ? "Elemento " + infElement + " não encontrado no XML"
                               : "O XML traz mais de um elemento " + infElement;
        return false;
    }
    // The signature is looked for under the parent of the signed element. When that element is the
    // root, its parent is the document node, so there is no place for one.
    if (escolhida.assinado->parent == nullptr || escolhida.assinado->parent->type != XML_ELEMENT_NODE) {
        MsgErro = "Assinatura não encontrada no XML";
        return false;
    }
    escolhida.selecao = SelecionarAssinaturaFiscal(escolhida.assinado->parent, escolhida.assinado, IdAttr);
    return true;
}

bool TDFeSSLXmlSignLibXml2::VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro,
                                                const std::string& infElement, const std::string& SignatureNode,
                                                const std::string& /*SelectionNamespaces*/,
                                                const std::string& /*IdSignature*/, const std::string& IdAttr)
{
    MsgErro.clear();
    ColetorErrosXml coletor;
    // With a named element, the signature has to be the one chosen for it. With an empty name, the
    // code further down takes the first signature of the document, and the covered element is
    // whichever its reference names.
    if (!infElement.empty()) {
        AssinaturaEscolhida escolhida;
        if (!EscolherAssinatura(ConteudoXML, infElement, IdAttr, escolhida, MsgErro))
            return false;
        const TSelecaoAssinatura& selecao = escolhida.selecao;
        if (selecao.perfil) {
            if (const auto resultado = VerificarPerfilFiscalSePossivel(escolhida.doc.get(), selecao.perfil->assinatura,
                                                                       escolhida.assinado)) {
                // Each case returns, so only a missing result goes on to xmlsec1, for instance
                // when the signature does not carry a single readable RSA certificate.
                switch (*resultado) {
                case TResultadoVerificacao::Valida: return true;
                case TResultadoVerificacao::DigestDiverge: MsgErro = MensagemDigestDiverge; return false;
                case TResultadoVerificacao::AssinaturaDiverge: MsgErro = MensagemAssinaturaDiverge; return false;
                }
            }
            return VerificarComXmlSec(selecao.perfil->assinatura, MsgErro, coletor);
        }
        // Another shape of our own signer (SHA-512) goes to xmlsec1, but only the signature the
        // same rule chose: the one Signature beside the element, whose SignedInfo holds one
        // Reference, to it, and no Reference anywhere else.
        if (selecao.assinatura == nullptr || !ReferenciaUnicaAo(selecao.assinatura, escolhida.assinado, IdAttr)) {
            MsgErro = selecao.recusa;
            return false;
        }
        return VerificarComXmlSec(selecao.assinatura, MsgErro, coletor);
    }

    XmlDocPtr doc = LerXmlSeguro(ConteudoXML, MsgErro);
    if (!doc)
        return false;
    if (!RegistrarIds(doc.get(), IdAttr, MsgErro))
        return false;
    const std::string nomeAssinatura = NomeDaAssinatura(SignatureNode);
    xmlNode* assinatura = nullptr;
    // First match in document order, by name and namespace.
    PercorrerElementos(xmlDocGetRootElement(doc.get()), [&](xmlNode* no) {
        if (!assinatura && EhAssinatura(no, nomeAssinatura))
            assinatura = no;
    });
    if (assinatura == nullptr) {
        MsgErro = "Assinatura não encontrada no XML";
        return false;
    }
    // No target is passed, so it is looked up through the identifier that the signature itself
    // names.
    if (const auto resultado = VerificarPerfilFiscalSePossivel(doc.get(), assinatura)) {
        switch (*resultado) {
        case TResultadoVerificacao::Valida: return true;
        case TResultadoVerificacao::DigestDiverge: MsgErro = MensagemDigestDiverge; return false;
        case TResultadoVerificacao::AssinaturaDiverge: MsgErro = MensagemAssinaturaDiverge; return false;
        }
    }
    return VerificarComXmlSec(assinatura, MsgErro, coletor);
}

bool TDFeSSLXmlSignLibXml2::VerificarAssinaturaFiscal(const std::string& ConteudoXML, std::string& MsgErro,
                                                      const std::string& infElement, TConteudoAssinado& coberto,
                                                      const std::string& IdAttr)
{
    MsgErro.clear();
    // Emptied before anything can fail, so a false result leaves no data of an earlier call
    // behind.
    coberto = TConteudoAssinado();
    ColetorErrosXml coletor;
    AssinaturaEscolhida escolhida;
    if (!EscolherAssinatura(ConteudoXML, infElement, IdAttr, escolhida, MsgErro))
        return false;
    // Another shape is refused here with the reason given by the selection, where
    // VerificarAssinatura would still try xmlsec1.
    if (!escolhida.selecao.perfil) {
        MsgErro = escolhida.selecao.recusa;
        return false;
    }
    const TPerfilAssinaturaFiscal& perfil = *escolhida.selecao.perfil;
    // Clears `coberto` again, because the certificates are stored in it before the signature has
    // been checked.
    const auto recusar = [&](const char* motivo) {
        MsgErro = motivo;
        coberto = TConteudoAssinado();
        return false;
    };
    PercorrerElementos(perfil.assinatura->children, [&](xmlNode* no) {
        if (NomeLocal(no) == "X509Certificate")
            coberto.certificados.push_back(ConteudoDe(no));
    });
    if (coberto.certificados.size() != 1)  // which of several signed cannot be told
        return recusar("Assinatura inválida: a assinatura não traz exatamente um certificado (X509Certificate)");
    // Borrowed from the cache, as are `valor` and `publica`; nothing here frees them.
    xmlSecKeyPtr chave = ChaveDaAssinatura(perfil.assinatura);
    xmlSecKeyDataPtr valor = chave ? xmlSecKeyGetValue(chave) : nullptr;
    EVP_PKEY* publica = valor ? xmlSecOpenSSLEvpKeyDataGetEvp(valor) : nullptr;
    if (publica == nullptr || EVP_PKEY_base_id(publica) != EVP_PKEY_RSA)
        return recusar("Assinatura inválida: o certificado da assinatura (X509Certificate) não pôde ser lido");
    // Kept in a local and moved to `coberto` only after a valid result, so the caller never
    // receives bytes whose check failed.
    std::string canonico;
    const auto resultado = VerificarPerfilFiscal(escolhida.doc.get(), perfil, escolhida.assinado, publica, &canonico);
    if (!resultado)
        return recusar("Assinatura inválida: o resumo (DigestValue) ou o valor da assinatura (SignatureValue) não está "
                       "em Base64");
    switch (*resultado) {
    case TResultadoVerificacao::DigestDiverge: return recusar(MensagemDigestDiverge);
    case TResultadoVerificacao::AssinaturaDiverge: return recusar(MensagemAssinaturaDiverge);
    case TResultadoVerificacao::Valida: break;
    }
    coberto.canonico = std::move(canonico);
    coberto.digestValue = ConteudoDe(perfil.digestValue);
    return true;
}

std::optional<TResultadoVerificacao> TDFeSSLXmlSignLibXml2::VerificarPerfilFiscalSePossivel(xmlDoc* doc,
                                                                                            xmlNode* assinatura,
                                                                                            xmlNode* escolhido)
{
    const auto perfil = LerPerfilAssinaturaFiscal(assinatura);
    // The element chosen by the caller takes precedence over a lookup by identifier.
    // VerificarAssinatura passes one only when the selection has found a fiscal profile.
    xmlNode* alvo = escolhido ? escolhido : perfil ? ElementoDoIdentificador(doc, perfil->id) : nullptr;
    xmlSecKeyPtr chave = alvo ? ChaveDaAssinatura(assinatura) : nullptr;
    xmlSecKeyDataPtr valor = chave ? xmlSecKeyGetValue(chave) : nullptr;
    EVP_PKEY* publica = valor ? xmlSecOpenSSLEvpKeyDataGetEvp(valor) : nullptr;
    // A null from any earlier step runs through the chain to this test. No value means that the
    // direct check does not apply, which is different from an invalid signature.
    if (publica == nullptr || EVP_PKEY_base_id(publica) != EVP_PKEY_RSA)
        return std::nullopt;
    return VerificarPerfilFiscal(doc, *perfil, alvo, publica);
}

xmlSecKeyPtr TDFeSSLXmlSignLibXml2::ChaveDaAssinatura(xmlNode* assinatura)
{
    // One certificate, as the fiscal layouts carry: its key, decoded once (OpenSSL 3 takes far
    // longer to decode a certificate than to check an RSA signature).
    xmlNode* certificado = PrimeiroElemento(assinatura->children, "X509Certificate");
    // Two certificates side by side make the first and the last differ, and none gives null; both
    // end without a key, since the signer's certificate could not be told.
    if (certificado == nullptr || certificado != UltimoElemento(assinatura->children, "X509Certificate"))
        return nullptr;
    xmlChar* conteudo = xmlNodeGetContent(certificado);
    xmlSecKeyPtr chave = ChaveDoCertificado(TextoDe(conteudo));
    xmlFree(conteudo);
    return chave;
}

bool TDFeSSLXmlSignLibXml2::VerificarComXmlSec(xmlNode* assinatura, std::string& MsgErro,
                                               const ColetorErrosXml& coletor)
{
    // Created at the first use and kept for later calls. After a failure the member is null again,
    // so the next call tries anew instead of using a half-prepared manager.
    if (FGerenciadorChaves == nullptr) {
        FGerenciadorChaves = xmlSecKeysMngrCreate();
        if (FGerenciadorChaves == nullptr || xmlSecCryptoAppDefaultKeysMngrInit(FGerenciadorChaves) < 0) {
            if (FGerenciadorChaves)
                xmlSecKeysMngrDestroy(FGerenciadorChaves);
            FGerenciadorChaves = nullptr;
            throw EQvxDFeException("Erro ao verificar a assinatura: gerenciador de chaves indisponível");
        }
    }
    DSigCtxPtr ctx(xmlSecDSigCtxCreate(FGerenciadorChaves));
    if (!ctx)
        throw EQvxDFeException("Erro ao verificar a assinatura: contexto indisponível");
    // The signature is checked with the certificate it carries; who issued it is not judged here.
    ctx->keyInfoReadCtx.flags |= XMLSEC_KEYINFO_FLAGS_X509DATA_DONT_VERIFY_CERTS;
    xmlSecKeyPtr chave = ChaveDaAssinatura(assinatura);
    xmlNode* certificado = PrimeiroElemento(assinatura->children, "X509Certificate");
    // No key although there is exactly one certificate means that its content could not be read.
    // With no certificate, or with several, the check goes on and xmlsec1 looks for a key in the
    // signature itself.
    if (chave == nullptr && certificado != nullptr && certificado == UltimoElemento(assinatura->children, "X509Certificate")) {
        // its only certificate is no certificate: told so, not in the library's words
        MsgErro = "Assinatura inválida: o certificado da assinatura (X509Certificate) não pôde ser lido";
        return false;
    }
    // A duplicate, because the context destroys its key while the cache goes on using the
    // original.
    if (chave)
        ctx->signKey = xmlSecKeyDuplicate(chave);
    ctx->flags |= XMLSEC_DSIG_FLAGS_STORE_SIGNEDINFO_REFERENCES;
    RestringirAlgoritmos(ctx.get());
    // A negative result means that the check could not be carried out; a signature that was
    // checked and did not match returns normally and shows in `status`. The library's own words go
    // to the detail record, and the caller gets a fixed sentence.
    if (xmlSecDSigCtxVerify(ctx.get(), assinatura) < 0) {
        RegistrarDetalheXml("Assinatura recusada pelo xmlsec1: " + coletor.Texto("sem mensagem"));
        MsgErro = "Erro ao verificar a assinatura: um método, uma transformação ou um valor da assinatura não é aceito";
        return false;
    }
    if (ctx->status == xmlSecDSigStatusSucceeded)
        return true;

    // Tells the two kinds of mismatch apart: a reference that did not succeed points to changed
    // content. When every listed reference succeeded, what remains is the signature value.
    for (xmlSecSize i = 0; i < xmlSecPtrListGetSize(&ctx->signedInfoReferences); ++i) {
        auto* referencia = static_cast<xmlSecDSigReferenceCtxPtr>(xmlSecPtrListGetItem(&ctx->signedInfoReferences, i));
        if (referencia && referencia->status != xmlSecDSigStatusSucceeded) {
            MsgErro = MensagemDigestDiverge;
            return false;
        }
    }
    MsgErro = MensagemAssinaturaDiverge;
    return false;
}

// Returns the parsed schema, owned by the cache, and reads it again when the file's modification
// time has changed. A reread frees the old schema, so a pointer from an earlier call must not be
// kept.
_xmlSchema* TDFeSSLXmlSignLibXml2::Schema(const std::string& ArqSchema)
{
    std::error_code erro;
    // This form does not throw. For a file that has disappeared it gives a minimum time, which
    // differs from the stored one, so the cached schema is dropped and the parser below reports
    // the failure.
    const auto alteracao = std::filesystem::last_write_time(ArqSchema, erro);
    auto lido = FSchemas.find(ArqSchema);
    if (lido != FSchemas.end()) {
        if (lido->second.alteracao == alteracao)
            return lido->second.schema;
        xmlSchemaFree(lido->second.schema);
        // Removed before the new read, so that a failed parse leaves no entry with a freed schema.
        FSchemas.erase(lido);
    }
    ColetorErrosXml coletor;
    xmlSchemaParserCtxtPtr leitor = xmlSchemaNewParserCtxt(ArqSchema.c_str());
    xmlSchemaPtr schema = leitor ? xmlSchemaParse(leitor) : nullptr;
    xmlSchemaFreeParserCtxt(leitor);
    if (schema == nullptr)
        throw EQvxDFeException("Erro ao ler o Schema " + ArqSchema + ": " + coletor.Texto("arquivo inválido"));
    FSchemas.emplace(ArqSchema, SchemaLido{alteracao, schema});
    return schema;
}

bool TDFeSSLXmlSignLibXml2::Validar(const std::string& ConteudoXML, const std::string& ArqSchema, std::string& MsgErro)
{
    MsgErro.clear();
    // The schema comes first: an unreadable schema throws, while an unreadable document only
    // returns false with its message.
    xmlSchemaPtr schema = Schema(ArqSchema);
    XmlDocPtr doc = LerXmlSeguro(ConteudoXML, MsgErro);
    if (!doc)
        return false;
    ColetorErrosXml coletor;
    xmlSchemaValidCtxtPtr validador = xmlSchemaNewValidCtxt(schema);
    // Zero means valid, a positive number that the document breaks the schema and a negative one
    // an internal failure, which -1 also stands for when no validator could be created.
    const int resultado = validador ? xmlSchemaValidateDoc(validador, doc.get()) : -1;
    xmlSchemaFreeValidCtxt(validador);
    if (resultado == 0)
        return true;
    // Only the file name goes into the message: "schemas/nota.xsd" appears as "nota.xsd". Each
    // collected message follows on a line of its own.
    MsgErro = "Erro na validação do XML pelo Schema " + std::filesystem::path(ArqSchema).filename().string() + ":";
    if (coletor.Mensagens().empty())
        MsgErro += "\r\nerro interno do validador";
    for (const auto& mensagem : coletor.Mensagens())
        MsgErro += "\r\n" + mensagem;
    return false;
}

}  // namespace qvx
