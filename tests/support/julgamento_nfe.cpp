#include "support/julgamento_nfe.h"

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <memory>
#include <mutex>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <cctype>
#include <ctime>
#include <regex>
#include <vector>

#include "fiscal/core/estados.h"
#include "fiscal/nfe/regras/regras_negocio.h"
#include "fiscal/nfe/xml/nfe_r.h"
#include "support/test_pki.h"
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

// ---- The signature, as the authority checks it ----------------------------------------------

xmlNodePtr filhoNomeado(xmlNodePtr pai, const char* nome)
{
    for (xmlNodePtr n = pai ? pai->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, reinterpret_cast<const xmlChar*>(nome)))
            return n;
    return nullptr;
}

std::string conteudo(xmlNodePtr n)
{
    if (!n)
        return {};
    xmlChar* t = xmlNodeGetContent(n);
    std::string texto = t ? reinterpret_cast<const char*>(t) : "";
    xmlFree(t);
    std::string limpo;
    for (char c : texto)
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
            limpo += c;
    return limpo;
}

// The inclusive canonical form of one element and everything under it, the namespaces in
// scope included, as the reference and the signed information are digested.
int visivelNaSubarvore(void* raiz, xmlNodePtr no, xmlNodePtr pai)
{
    xmlNodePtr n = no && no->type != XML_NAMESPACE_DECL ? no : pai;
    for (; n; n = n->parent)
        if (n == static_cast<xmlNodePtr>(raiz))
            return 1;
    return 0;
}

std::string canonico(xmlDocPtr doc, xmlNodePtr elemento)
{
    xmlOutputBufferPtr saida = xmlAllocOutputBuffer(nullptr);
    if (xmlC14NExecute(doc, visivelNaSubarvore, elemento, XML_C14N_1_0, nullptr, 0, saida) < 0) {
        xmlOutputBufferClose(saida);
        return {};
    }
    const std::string texto(reinterpret_cast<const char*>(xmlOutputBufferGetContent(saida)),
                            xmlOutputBufferGetSize(saida));
    xmlOutputBufferClose(saida);
    return texto;
}

std::string base64(const std::string& bytes)
{
    std::string texto(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(texto.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    texto.resize(n < 0 ? 0 : n);
    return texto;
}

std::string dosBase64(const std::string& texto)
{
    std::string bytes(texto.size(), '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                  reinterpret_cast<const unsigned char*>(texto.data()), static_cast<int>(texto.size()));
    if (n < 0)
        return {};
    std::size_t fim = static_cast<std::size_t>(n);
    for (std::size_t k = texto.size(); k > 0 && texto[k - 1] == '='; --k)
        --fim;  // the padding decodes to zero bytes
    bytes.resize(fim);
    return bytes;
}

std::string sha1(const std::string& texto)
{
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(texto.data(), texto.size(), d, &n, EVP_sha1(), nullptr);
    return std::string(reinterpret_cast<const char*>(d), n);
}

// The CNPJ of an ICP-Brasil company certificate: the digits after the last ':' of its common name.
std::string cnpjDoCertificado(X509* certificado)
{
    char cn[256] = {};
    if (X509_NAME_get_text_by_NID(X509_get_subject_name(certificado), NID_commonName, cn, sizeof cn) <= 0)
        return {};
    const std::string nome = cn;
    const std::size_t dois = nome.rfind(':');
    return dois == std::string::npos ? std::string() : nome.substr(dois + 1);
}

// The instant of a "2026-12-17T10:15:00-03:00" text, or none.
std::optional<std::time_t> instante(const std::string& texto)
{
    static const std::regex formato(R"((\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})([+-])(\d{2}):(\d{2}))");
    std::smatch m;
    if (!std::regex_match(texto, m, formato))
        return std::nullopt;
    std::tm t{};
    t.tm_year = std::stoi(m[1]) - 1900;
    t.tm_mon = std::stoi(m[2]) - 1;
    t.tm_mday = std::stoi(m[3]);
    t.tm_hour = std::stoi(m[4]);
    t.tm_min = std::stoi(m[5]);
    t.tm_sec = std::stoi(m[6]);
    const long fuso = (std::stol(m[8]) * 60 + std::stol(m[9])) * 60 * (m[7] == "-" ? -1 : 1);
    return timegm(&t) - fuso;
}

// The signer's certificate as the authority checks it before the signature: issued by the
// test authority (293 for a certificate it did not issue, a self-signed one among them), not
// expired now nor at the document's emission (291).
std::optional<Julgamento> recusaCertificado(X509* certificado, const std::string& dhEmi)
{
    static const Julgamento cadeia{293, "Rejeição: Certificado Assinatura - erro Cadeia de Certificação"};
    static const Julgamento validade{291, "Rejeição: Certificado Assinatura Data Validade"};
    std::unique_ptr<BIO, void (*)(BIO*)> arquivo(BIO_new_file(TestPki::instance().caPem.c_str(), "r"), BIO_free_all);
    std::unique_ptr<X509, void (*)(X509*)> ca(arquivo ? PEM_read_bio_X509(arquivo.get(), nullptr, nullptr, nullptr)
                                                      : nullptr,
                                              X509_free);
    if (!ca)
        return cadeia;
    std::unique_ptr<X509_STORE, void (*)(X509_STORE*)> confiaveis(X509_STORE_new(), X509_STORE_free);
    X509_STORE_add_cert(confiaveis.get(), ca.get());
    std::unique_ptr<X509_STORE_CTX, void (*)(X509_STORE_CTX*)> ctx(X509_STORE_CTX_new(), X509_STORE_CTX_free);
    X509_STORE_CTX_init(ctx.get(), confiaveis.get(), certificado, nullptr);
    if (X509_verify_cert(ctx.get()) != 1) {
        const int erro = X509_STORE_CTX_get_error(ctx.get());
        return erro == X509_V_ERR_CERT_HAS_EXPIRED || erro == X509_V_ERR_CERT_NOT_YET_VALID ? validade : cadeia;
    }
    // A document dated after the certificate expired. (Its start is not compared with the
    // emission: the tests' documents carry fixed clocks older than the certificates the test
    // PKI makes at each run.)
    std::optional<std::time_t> emissao = instante(dhEmi);
    if (!emissao)
        return std::nullopt;  // the schema speaks for the date
    if (X509_cmp_time(X509_get0_notAfter(certificado), &*emissao) <= 0)
        return validade;
    return std::nullopt;
}

// 293 and 291 for the certificate (above), 297 when the digest of infNFe or the signature
// value does not hold against the certificate the signature carries, 213 when that
// certificate is not the issuer's company (CNPJ base).
std::optional<Julgamento> recusaAssinatura(const std::string& xml, const std::string& cnpjEmitente,
                                           const std::string& dhEmi)
{
    const Julgamento falha{297, "Rejeição: Assinatura difere do calculado"};
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(
        xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "nfe.xml", nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        xmlFreeDoc);
    if (!doc)
        return falha;
    xmlNodePtr raiz = xmlDocGetRootElement(doc.get());
    xmlNodePtr infNFe = filhoNomeado(raiz, "infNFe");
    xmlNodePtr assinatura = filhoNomeado(raiz, "Signature");
    xmlNodePtr info = filhoNomeado(assinatura, "SignedInfo");
    xmlNodePtr referencia = filhoNomeado(info, "Reference");
    xmlNodePtr certificadoNo = filhoNomeado(filhoNomeado(filhoNomeado(assinatura, "KeyInfo"), "X509Data"),
                                            "X509Certificate");
    if (!infNFe || !info || !referencia || !certificadoNo)
        return Julgamento{297, "Rejeição: Assinatura difere do calculado [documento sem assinatura]"};
    if (base64(sha1(canonico(doc.get(), infNFe))) != conteudo(filhoNomeado(referencia, "DigestValue")))
        return falha;

    const std::string der = dosBase64(conteudo(certificadoNo));
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
    std::unique_ptr<X509, void (*)(X509*)> certificado(d2i_X509(nullptr, &p, static_cast<long>(der.size())), X509_free);
    if (!certificado)
        return falha;
    if (const std::optional<Julgamento> recusa = recusaCertificado(certificado.get(), dhEmi))
        return recusa;
    EVP_PKEY* chave = X509_get0_pubkey(certificado.get());
    const std::string valor = dosBase64(conteudo(filhoNomeado(assinatura, "SignatureValue")));
    const std::string assinado = canonico(doc.get(), info);
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    const bool confere =
        chave && EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha1(), nullptr, chave) == 1
        && EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(valor.data()), valor.size(),
                            reinterpret_cast<const unsigned char*>(assinado.data()), assinado.size())
               == 1;
    if (!confere)
        return falha;

    const std::string cnpj = cnpjDoCertificado(certificado.get());
    if (cnpj.size() < 8 || cnpjEmitente.size() < 8 || cnpj.compare(0, 8, cnpjEmitente, 0, 8) != 0)
        return Julgamento{213, "Rejeição: CNPJ-Base do Emitente difere do CNPJ-Base do Certificado Digital"};
    return std::nullopt;
}

std::string hexadecimal(const std::string& bytes)
{
    static const char digitos[] = "0123456789abcdef";
    std::string texto;
    for (unsigned char b : bytes) {
        texto += digitos[b >> 4];
        texto += digitos[b & 15];
    }
    return texto;
}

std::string minusculas(std::string texto)
{
    for (char& c : texto)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return texto;
}

// An NFC-e's QR code as the authority reads it: the address of the issuer's state (395) and
// the hash of its parameters with the CSC the authority holds for the id they name (464).
std::optional<Julgamento> recusaQRCode(const TNFe& nfe)
{
    const std::string& qr = nfe.infNFeSupl.qrCode;
    const std::size_t interrogacao = qr.find("?p=");
    if (qr.empty() || interrogacao == std::string::npos)
        return Julgamento{464, "Rejeição: Código Hash no QR-Code difere do calculado"};
    // the host of a state's portal ends in ".<uf>.gov.br"
    static const std::regex endereco(R"(^https?://([^/:?]+)[^?]*$)");
    std::smatch m;
    const std::string url = qr.substr(0, interrogacao);
    const std::string uf = minusculas(nfe.Emit.EnderEmit.UF);
    if (!std::regex_match(url, m, endereco) || uf.size() != 2 || !minusculas(m[1]).ends_with("." + uf + ".gov.br"))
        return Julgamento{395, "Rejeição: Endereço do site da UF da Consulta via QR Code diverge do previsto"};
    const std::string parametros = qr.substr(interrogacao + 3);
    const std::size_t barra = parametros.rfind('|');
    if (barra == std::string::npos)
        return Julgamento{464, "Rejeição: Código Hash no QR-Code difere do calculado"};
    // the key and the environment the code names are the document's own: "chave|versão|tpAmb|..."
    std::vector<std::string> campos;
    for (std::size_t inicio = 0;;) {
        const std::size_t fim = parametros.find('|', inicio);
        campos.push_back(parametros.substr(inicio, fim - inicio));
        if (fim == std::string::npos)
            break;
        inicio = fim + 1;
    }
    const std::string chave = nfe.infNFe.ID.size() > 3 ? nfe.infNFe.ID.substr(3) : std::string();
    const std::string ambiente = nfe.Ide.tpAmb == taHomologacao ? "2" : "1";
    if (campos.size() < 5 || campos[0] != chave || campos[2] != ambiente)
        return Julgamento{397, "Rejeição: Parâmetro do QR-Code divergente da Nota Fiscal"};
    const std::string assinados = parametros.substr(0, barra);
    const std::string idToken = assinados.substr(assinados.rfind('|') + 1);
    // the CSC of id 1, the one the tests' issuers are given: another id is none the authority
    // holds for the issuer (462), a hash of another CSC differs from its own (464)
    if (std::atoi(idToken.c_str()) != 1)
        return Julgamento{462, "Rejeição: Código Identificador do CSC no QR-Code não cadastrado na SEFAZ"};
    if (minusculas(parametros.substr(barra + 1)) != hexadecimal(sha1(assinados + kCSCAutoridade)))
        return Julgamento{464, "Rejeição: Código Hash no QR-Code difere do calculado"};
    return std::nullopt;
}

// A CPF's two check digits, computed here as the authority does.
bool cpfValido(const std::string& cpf)
{
    if (cpf.size() != 11 || cpf.find_first_not_of("0123456789") != std::string::npos
        || cpf.find_first_not_of(cpf[0]) == std::string::npos)
        return false;
    for (int digito = 9; digito <= 10; ++digito) {
        int soma = 0;
        for (int i = 0; i < digito; ++i)
            soma += (cpf[i] - '0') * (digito + 1 - i);
        const int resto = soma * 10 % 11;
        if ((resto == 10 ? 0 : resto) != cpf[digito] - '0')
            return false;
    }
    return true;
}

// The rules a real authority checks before the others the local table lists first: the
// issuer's CNPJ before the key's check digit (which holds it), an NFC-e's recipient who is a
// contributor or names a registration before that registration's digits.
constexpr int kRegrasPrimeiro[] = {207, 789, 729};

// "Erro(s) nas Regras de negócios da nota: 7\r\n610-Rejeição: ...\r\n": the rule broken that the
// authority answers, leaving out the refusal of offline contingency when it is let through.
Julgamento primeiraRegra(const std::string& erros, bool contingenciaOffLineAceita)
{
    std::vector<Julgamento> quebradas;
    std::size_t inicio = erros.find("\r\n") + 2;
    while (inicio < erros.size()) {
        const std::size_t fim = erros.find("\r\n", inicio);
        const std::string linha = erros.substr(inicio, fim - inicio);
        inicio = fim == std::string::npos ? erros.size() : fim + 2;
        const std::size_t traco = linha.find('-');
        const int codigo = std::atoi(linha.substr(0, traco).c_str());
        if (!(contingenciaOffLineAceita && codigo == 712))
            quebradas.push_back({codigo, linha.substr(traco + 1)});
    }
    for (int primeiro : kRegrasPrimeiro)
        for (const Julgamento& j : quebradas)
            if (j.cStat == primeiro)
                return j;
    return quebradas.empty() ? Julgamento{} : quebradas.front();
}

// A card payment (credit or debit) without its card group (YA04: at least how it was
// integrated).
bool cartaoSemGrupo(const TNFe& nfe)
{
    for (int i = 0; i < nfe.pag.Count(); ++i) {
        const TpagCollectionItem& p = nfe.pag[i];
        if ((p.tPag == fpCartaoCredito || p.tPag == fpCartaoDebito) && p.tpIntegra == tiNaoInformado
            && p.CNPJ.empty())
            return true;
    }
    return false;
}

}  // namespace

std::optional<Julgamento> NumeracaoAutorizada::recusa(const std::string& chave) const
{
    const auto achada = chaves_.find(numeroDaChave(chave));
    if (achada == chaves_.end())
        return std::nullopt;
    if (achada->second == chave)
        return Julgamento{204, "Rejeição: Duplicidade de NF-e"};
    return Julgamento{539, "Rejeição: Duplicidade de NF-e, com diferença na Chave de Acesso [chNFe:" + achada->second + "]"};
}

void NumeracaoAutorizada::registra(const std::string& chave) { chaves_.emplace(numeroDaChave(chave), chave); }

// The issuer's CNPJ, the model, the series and the number: digits 7 to 34 of the key.
std::string NumeracaoAutorizada::numeroDaChave(const std::string& chave)
{
    return chave.size() == 44 ? chave.substr(6, 28) : chave;
}

std::string NFeDoLote(const std::string& lote)
{
    const std::size_t inicio = lote.find("<NFe");
    const std::size_t fim = lote.find("</NFe>", inicio);
    if (inicio == std::string::npos || fim == std::string::npos)
        return {};
    return lote.substr(inicio, fim + 6 - inicio);
}

namespace {

// The ICMS groups of the items: those of the Simples Nacional (CSOSN, only for CRT 1) and
// the others (CST, for CRT 2 and 3).
std::optional<Julgamento> recusaGrupoICMS(const std::string& xml, TpcnCRT crt)
{
    static const std::regex csosn(R"(<ICMSSN[0-9]{3}>)");
    static const std::regex cst(R"(<ICMS(00|02|10|15|20|30|40|51|53|60|61|70|90|Part|ST)>)");
    if (crt == crtSimplesNacional && std::regex_search(xml, cst))
        return Julgamento{590, "Rejeição: Informado CST para emissor do Simples Nacional (CRT=1)"};
    if (crt != crtSimplesNacional && std::regex_search(xml, csosn))
        return Julgamento{591, "Rejeição: Informado CSOSN para emissor que não é do Simples Nacional (CRT diferente de 1)"};
    return std::nullopt;
}

}  // namespace

Julgamento JulgaNFe(const std::string& xml, bool contingenciaOffLineAceita, const std::string& ufAutorizadora)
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

    // the tests' authority is a homologation one
    if (nfe.Ide.tpAmb != taHomologacao)
        return {252, "Rejeição: Ambiente informado diverge do Ambiente de recebimento"};

    std::smatch dhEmi;
    static const std::regex campoDhEmi(R"(<dhEmi>([^<]*)</dhEmi>)");
    std::regex_search(xml, dhEmi, campoDhEmi);
    if (const std::optional<Julgamento> assinatura = recusaAssinatura(xml, nfe.Emit.CNPJCPF, dhEmi[1].str()))
        return *assinatura;
    // the authority of one state (the one the document's code names, when the caller names
    // none: the program sends to its own state's): the issuer's address in it (247), and the
    // state's code in the document's identification and key (226)
    const std::string uf = ufAutorizadora.empty() ? CodigoParaUF(nfe.Ide.cUF) : ufAutorizadora;
    if (nfe.Emit.EnderEmit.UF != uf)
        return {247, "Rejeição: Sigla da UF do Emitente diverge da UF autorizadora"};
    if (nfe.Ide.cUF != UFparaCodigo(uf))
        return {226, "Rejeição: Código da UF do Emitente diverge da UF autorizadora"};
    if (const std::optional<Julgamento> grupo = recusaGrupoICMS(xml, nfe.Emit.CRT))
        return *grupo;
    if (nfe.Ide.modelo == 65) {
        if (const std::optional<Julgamento> qr = recusaQRCode(nfe))
            return *qr;
        const std::string& consumidor = nfe.Dest.CNPJCPF;
        if (consumidor.size() == 11 && !cpfValido(consumidor))
            return {237, "Rejeição: CPF do destinatário inválido"};
    }

    for (int i = 0; i < nfe.Det.Count(); ++i) {
        const TProd& p = nfe.Det[i].Prod;
        // to the cent, as the authority recomputes it: no tolerance
        if (ValorDoProdutoExato(p.qCom, p.vUnCom) != p.vProd)
            return {629, "Rejeição: Valor do Produto difere do produto Valor Unitário de Comercialização e "
                         "Quantidade Comercial [nItem:" + std::to_string(i + 1) + "]"};
    }

    for (int i = 0; i < nfe.pag.Count(); ++i)
        if (nfe.pag[i].tPag == fpOutro && nfe.pag[i].xPag.empty())
            return {441, "Rejeição: Obrigatório o preenchimento da descrição do meio de pagamento (xPag) para "
                         "forma de pagamento 99-Outros"};
    if (cartaoSemGrupo(nfe))
        return {391, "Rejeição: Não informados os dados do cartão de crédito / débito nas Formas de Pagamento da "
                     "Nota Fiscal"};
    if (nfe.Dest.indIEDest != inNaoContribuinte && xml.find("<ICMSUFDest>") != std::string::npos)
        return {695, "Rejeição: Informado indevidamente o grupo de ICMS para a UF de destino"};

    std::string erros;
    const bool regras = ValidarRegrasdeNegocios(nfe, {nfe.Ide.cUF, nfe.Ide.tpAmb, nfe.Ide.tpEmis}, erros);
    // an NFC-e's CFOP outside those its model admits (725) is answered before its family
    if (const std::size_t cfop = erros.find("\r\n725-"); nfe.Ide.modelo == 65 && !regras && cfop != std::string::npos) {
        const std::size_t fim = erros.find("\r\n", cfop + 2);
        return {725, erros.substr(cfop + 6, fim == std::string::npos ? std::string::npos : fim - cfop - 6)};
    }
    // the CFOP's family and the consumer above the limit, as the project checks them before sending
    const std::string previa = RecusaAntesDoEnvio(nfe, {nfe.Ide.cUF, nfe.Ide.tpAmb, nfe.Ide.tpEmis});
    if (!previa.empty())
        return primeiraRegra(previa, contingenciaOffLineAceita);
    if (!regras)
        return primeiraRegra(erros, contingenciaOffLineAceita);
    return {};
}

}  // namespace qvx::test
