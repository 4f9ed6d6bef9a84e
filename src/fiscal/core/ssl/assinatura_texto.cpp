#include "fiscal/core/ssl/assinatura_texto.h"

#include <array>
#include <vector>

#include "fiscal/core/component/qvx_dfe_exception.h"
#include "fiscal/core/ssl/assinatura_xml.h"
#include "fiscal/core/ssl/ssl_util.h"

namespace qvx {
namespace {
namespace assinatura_texto {

// Beyond these the text is declined rather than judged: libxml2 refuses deeper trees, and the
// fiscal layouts never come near either limit.
constexpr std::size_t kMaisAtributos = 16;
constexpr std::size_t kMaisProfundo = 200;
constexpr std::size_t kMaiorDocumento = 8'000'000;

constexpr std::string_view kDeclaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
constexpr std::string_view kDeclaracaoMinusculas = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

// The four ways a value is written: as libxml2 serialises a tree, or as Canonical XML 1.0
// renders it, each for element text and for attribute values.
enum class Destino { TextoSalvo, AtributoSalvo, TextoCanonico, AtributoCanonico };

bool EhAtributo(Destino d) { return d == Destino::AtributoSalvo || d == Destino::AtributoCanonico; }
bool EhCanonico(Destino d) { return d == Destino::TextoCanonico || d == Destino::AtributoCanonico; }

// The classes of the bytes, looked up once per byte in the walks below.
enum : unsigned char { kLetraDeNome = 1, kInicioDeNome = 2, kCorrido = 4 };

constexpr std::array<unsigned char, 256> kClasses = [] {
    std::array<unsigned char, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        const bool inicio = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool letra = inicio || (c >= '0' && c <= '9') || c == '-' || c == '.';
        // A byte a value keeps as it is in every destination.
        const bool corrido = c >= 0x20 && c < 0x80 && c != '&' && c != '<' && c != '>' && c != '"';
        classes[static_cast<std::size_t>(c)] = static_cast<unsigned char>((letra ? kLetraDeNome : 0) |
                                                                          (inicio ? kInicioDeNome : 0) |
                                                                          (corrido ? kCorrido : 0));
    }
    return classes;
}();

bool Classe(char c, unsigned char classe) { return (kClasses[static_cast<unsigned char>(c)] & classe) != 0; }
bool EhInicioDeNome(char c) { return Classe(c, kInicioDeNome); }
bool EhLetraDeNome(char c) { return Classe(c, kLetraDeNome); }
bool EhBranco(char c) { return c == ' ' || c == '\t'; }

bool EhCaractereXml(char32_t cp)
{
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
           (cp >= 0x10000 && cp <= 0x10FFFF);
}

// The length of the UTF-8 sequence of a character an XML text may hold at t[i] (a byte of
// 0x80 or more); 0 for a malformed, overlong or surrogate sequence, or a character XML excludes.
std::size_t SequenciaUtf8(std::string_view t, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(t[k]); };
    const unsigned char c = byte(i);
    std::size_t n = 0;
    char32_t cp = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + n > t.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    const char32_t menor = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
    return cp >= menor && EhCaractereXml(cp) ? n : 0;
}

void AcrescentarUtf8(std::string& saida, char32_t cp)
{
    if (cp < 0x80) {
        saida += static_cast<char>(cp);
    } else if (cp < 0x800) {
        saida += static_cast<char>(0xC0 | (cp >> 6));
        saida += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        saida += static_cast<char>(0xE0 | (cp >> 12));
        saida += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        saida += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        saida += static_cast<char>(0xF0 | (cp >> 18));
        saida += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        saida += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        saida += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The character of the reference at t[i] ("&amp;", "&#233;", "&#xE9;"), `i` moved past its
// ";"; none for anything a document without a DTD may not hold.
std::optional<char32_t> LerReferencia(std::string_view t, std::size_t& i)
{
    const std::size_t fim = t.find(';', i + 1);
    if (fim == std::string_view::npos || fim - i > 12)
        return std::nullopt;
    const std::string_view nome = t.substr(i + 1, fim - i - 1);
    std::optional<char32_t> cp;
    if (nome == "amp")
        cp = '&';
    else if (nome == "lt")
        cp = '<';
    else if (nome == "gt")
        cp = '>';
    else if (nome == "quot")
        cp = '"';
    else if (nome == "apos")
        cp = '\'';
    else if (nome.size() >= 2 && nome[0] == '#') {
        const bool hexa = nome[1] == 'x';
        const std::string_view digitos = nome.substr(hexa ? 2 : 1);
        char32_t valor = 0;
        for (const char c : digitos) {
            int d = -1;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (hexa && c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (hexa && c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            if (d < 0)
                return std::nullopt;
            valor = valor * (hexa ? 16 : 10) + static_cast<char32_t>(d);
            if (valor > 0x10FFFF)
                return std::nullopt;
        }
        if (!digitos.empty() && EhCaractereXml(valor))
            cp = valor;
    }
    if (cp)
        i = fim + 1;
    return cp;
}

// One character of a value in the form of its destination; false for one that the
// serialisation would not give back as it is (outside ASCII in an attribute).
bool EscreverCaractere(std::string& saida, char32_t cp, Destino d)
{
    const bool canonico = EhCanonico(d);
    switch (cp) {
    case '&': saida += "&amp;"; return true;
    case '<': saida += "&lt;"; return true;
    case '>': saida += EhAtributo(d) && canonico ? ">" : "&gt;"; return true;
    case '\r': saida += canonico ? "&#xD;" : "&#13;"; return true;
    default: break;
    }
    if (EhAtributo(d)) {
        switch (cp) {
        case '"': saida += "&quot;"; return true;
        case '\t': saida += canonico ? "&#x9;" : "&#9;"; return true;
        case '\n': saida += canonico ? "&#xA;" : "&#10;"; return true;
        default: break;
        }
        if (cp >= 0x80)
            return false;
    }
    AcrescentarUtf8(saida, cp);
    return true;
}

// A value as written in the text (between tags, or between an attribute's quotes) in the form
// of its destination; false for one the path does not make exactly or libxml2 would refuse.
bool EscreverValor(std::string& saida, std::string_view bruto, Destino d)
{
    const bool atributo = EhAtributo(d);
    std::size_t i = 0;
    std::size_t corrido = 0;  // start of the bytes copied as they are
    const auto despejar = [&] { saida.append(bruto.data() + corrido, i - corrido); };
    while (i < bruto.size()) {
        if (Classe(bruto[i], kCorrido)) {
            ++i;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(bruto[i]);
        if (c >= 0x80) {
            const std::size_t n = SequenciaUtf8(bruto, i);
            if (n == 0 || atributo)
                return false;
            i += n;
            continue;
        }
        switch (c) {
        case '"':
            if (atributo)
                return false;
            ++i;
            continue;
        case '\t':
            if (!atributo) {
                ++i;
                continue;
            }
            // A blank in an attribute value is read as a space.
            despejar();
            saida += ' ';
            corrido = ++i;
            continue;
        case '>':
            // "]]>" may not stand in text.
            if (!atributo && i >= 2 && bruto[i - 1] == ']' && bruto[i - 2] == ']')
                return false;
            despejar();
            EscreverCaractere(saida, '>', d);
            corrido = ++i;
            continue;
        case '&': {
            despejar();
            const auto cp = LerReferencia(bruto, i);
            if (!cp || !EscreverCaractere(saida, *cp, d))
                return false;
            corrido = i;
            continue;
        }
        default:  // "<" inside a value, a line break or another control character
            return false;
        }
    }
    despejar();
    return true;
}

std::string_view LerNome(std::string_view t, std::size_t& i)
{
    const std::size_t inicio = i;
    if (i >= t.size() || !EhInicioDeNome(t[i]))
        return {};
    while (i < t.size() && EhLetraDeNome(t[i]))
        ++i;
    return t.substr(inicio, i - inicio);
}

void PularBrancos(std::string_view t, std::size_t& i)
{
    while (i < t.size() && EhBranco(t[i]))
        ++i;
}

struct Atributo {
    std::string_view nome;
    std::string_view valor;  // as written
};

struct Etiqueta {
    std::string_view nome;
    std::array<Atributo, kMaisAtributos> atributos;
    std::size_t quantos = 0;
    bool declaraNamespace = false;
    std::string_view ns;
    bool vazia = false;  // written "<a/>"
};

// A namespace name the serialisation writes back as it stands and C14N renders unchanged.
bool NamespaceSimples(std::string_view ns)
{
    for (const char c : ns)
        if (c <= ' ' || c > '~' || c == '&' || c == '<' || c == '>' || c == '"' || c == '\'')
            return false;
    return true;
}

bool IdentificadorSimples(std::string_view id)
{
    if (id.empty())
        return false;
    for (const char c : id)
        if (!EhLetraDeNome(c))
            return false;
    return true;
}

// The start tag at t[i] ("<" and a name), `i` moved past its ">".
bool LerEtiqueta(std::string_view t, std::size_t& i, Etiqueta& e)
{
    ++i;
    e.nome = LerNome(t, i);
    if (e.nome.empty())
        return false;
    while (true) {
        const std::size_t antes = i;
        PularBrancos(t, i);
        if (i >= t.size())
            return false;
        if (t[i] == '>') {
            ++i;
            return true;
        }
        if (t[i] == '/') {
            if (i + 1 >= t.size() || t[i + 1] != '>')
                return false;
            i += 2;
            e.vazia = true;
            return true;
        }
        if (i == antes)
            return false;
        const std::string_view nome = LerNome(t, i);
        if (nome.empty())
            return false;
        PularBrancos(t, i);
        if (i >= t.size() || t[i] != '=')
            return false;
        ++i;
        PularBrancos(t, i);
        if (i >= t.size() || t[i] != '"')
            return false;
        const std::size_t fim = t.find('"', i + 1);
        if (fim == std::string_view::npos)
            return false;
        const std::string_view valor = t.substr(i + 1, fim - i - 1);
        i = fim + 1;
        if (nome == "xmlns") {
            if (e.declaraNamespace || !NamespaceSimples(valor))
                return false;
            e.declaraNamespace = true;
            e.ns = valor;
            continue;
        }
        if (e.quantos == kMaisAtributos)
            return false;
        for (std::size_t k = 0; k < e.quantos; ++k)
            if (e.atributos[k].nome == nome)
                return false;
        e.atributos[e.quantos++] = {nome, valor};
    }
}

// What the serialising walk notes of the document for the signature.
struct ElementoComId {
    std::string_view id;
    std::size_t inicio;      // of its "<" in the text
    std::string_view nsPai;  // the default namespace in force around it
};

struct Registro {
    std::string_view idAttr;
    std::string_view docElement;  // empty: the root
    std::string_view nomeAssinatura;
    std::string_view capturar;  // the first element of this name is noted in `capturado`
    std::vector<ElementoComId> ids;
    std::optional<ElementoComId> capturado;
    std::size_t fimDocElement = std::string::npos;  // in the output, before its end tag
    bool docElementVazio = false;
};

struct Aberto {
    std::string_view nome;
    std::string_view ns;  // the default namespace in force in it
};

// The element at t[i] and everything in it, in the form of `canonico`, onto `saida`; `i`
// moved past its end tag. `nsPai` is the default namespace in force around it. The
// serialising walk notes what `registro` asks for; the canonical one takes none.
bool Percorrer(std::string_view t, std::size_t& i, std::string_view nsPai, bool canonico, std::string& saida,
               Registro* registro)
{
    std::vector<Aberto> abertos;
    abertos.reserve(16);
    bool semFechar = false;  // a serialised start tag still without its ">", which may become "/>"
    const auto fecharInicio = [&] {
        if (semFechar)
            saida += '>';
        semFechar = false;
    };
    // The end of the innermost element (its name checked by the caller).
    const auto terminar = [&] {
        const std::string_view nome = abertos.back().nome;
        if (registro && (registro->docElement.empty() ? abertos.size() == 1 : nome == registro->docElement)) {
            registro->fimDocElement = saida.size();
            registro->docElementVazio = semFechar;
        }
        if (semFechar) {
            saida += "/>";
            semFechar = false;
        } else {
            saida += "</";
            saida += nome;
            saida += '>';
        }
        abertos.pop_back();
    };
    Etiqueta e;
    std::array<const Atributo*, kMaisAtributos> ordem{};
    while (i < t.size()) {
        if (t[i] != '<') {
            const std::size_t fim = t.find('<', i);
            if (fim == std::string_view::npos || abertos.empty())
                return false;
            fecharInicio();
            if (!EscreverValor(saida, t.substr(i, fim - i), canonico ? Destino::TextoCanonico : Destino::TextoSalvo))
                return false;
            i = fim;
            continue;
        }
        if (i + 1 < t.size() && t[i + 1] == '/') {
            i += 2;
            const std::string_view nome = LerNome(t, i);
            PularBrancos(t, i);
            if (abertos.empty() || nome != abertos.back().nome || i >= t.size() || t[i] != '>')
                return false;
            ++i;
            if (canonico) {
                saida += "</";
                saida += nome;
                saida += '>';
                abertos.pop_back();
            } else {
                terminar();
            }
            if (abertos.empty())
                return true;
            continue;
        }
        // Comments, CDATA sections, processing instructions and DTDs are left to the tree path.
        const std::size_t inicio = i;
        e.quantos = 0;
        e.declaraNamespace = false;
        e.ns = {};
        e.vazia = false;
        if (abertos.size() == kMaisProfundo || !LerEtiqueta(t, i, e))
            return false;
        const std::string_view nsFora = abertos.empty() ? nsPai : abertos.back().ns;
        const std::string_view ns = e.declaraNamespace ? e.ns : nsFora;
        fecharInicio();
        saida += '<';
        saida += e.nome;
        if (canonico) {
            // The default namespace is rendered where it differs from the one rendered around
            // (nothing around the element the walk starts at).
            if (ns != (abertos.empty() ? std::string_view() : nsFora)) {
                saida += " xmlns=\"";
                saida += ns;
                saida += '"';
            }
            for (std::size_t k = 0; k < e.quantos; ++k) {
                std::size_t j = k;
                for (; j > 0 && ordem[j - 1]->nome > e.atributos[k].nome; --j)
                    ordem[j] = ordem[j - 1];
                ordem[j] = &e.atributos[k];
            }
        } else {
            // A signature already in the text: the tree path fills it in.
            if (registro && !registro->nomeAssinatura.empty() &&
                (e.nome == registro->nomeAssinatura || e.nome == "Signature"))
                return false;
            if (e.declaraNamespace) {
                saida += " xmlns=\"";
                saida += e.ns;
                saida += '"';
            }
            for (std::size_t k = 0; k < e.quantos; ++k)
                ordem[k] = &e.atributos[k];
        }
        for (std::size_t k = 0; k < e.quantos; ++k) {
            saida += ' ';
            saida += ordem[k]->nome;
            saida += "=\"";
            if (!EscreverValor(saida, ordem[k]->valor, canonico ? Destino::AtributoCanonico : Destino::AtributoSalvo))
                return false;
            saida += '"';
        }
        if (registro) {
            for (std::size_t k = 0; k < e.quantos; ++k)
                if (e.atributos[k].nome == registro->idAttr) {
                    if (!IdentificadorSimples(e.atributos[k].valor))
                        return false;
                    registro->ids.push_back({e.atributos[k].valor, inicio, nsFora});
                }
            if (!registro->capturado && e.nome == registro->capturar)
                registro->capturado = ElementoComId{{}, inicio, nsFora};
        }
        abertos.push_back({e.nome, ns});
        if (canonico) {
            saida += '>';
            if (e.vazia) {
                saida += "</";
                saida += e.nome;
                saida += '>';
                abertos.pop_back();
            }
        } else {
            semFechar = true;
            if (e.vazia)
                terminar();
        }
        if (abertos.empty())
            return true;
    }
    return false;
}

// The serialised document with what the signature needs noted; none when the text is outside
// the shape. An accepted declaration comes out as libxml2 writes it.
std::optional<std::string> Serializar(std::string_view xml, Registro& registro)
{
    if (xml.size() > kMaiorDocumento)
        return std::nullopt;
    std::string saida;
    saida.reserve(xml.size() + 4096);
    std::size_t i = 0;
    if (xml.starts_with("<?")) {
        if (!xml.starts_with(kDeclaracao) && !xml.starts_with(kDeclaracaoMinusculas))
            return std::nullopt;
        saida += kDeclaracao;
        i = kDeclaracao.size();
        PularBrancos(xml, i);
    }
    if (i >= xml.size() || xml[i] != '<' || !Percorrer(xml, i, {}, false, saida, &registro))
        return std::nullopt;
    PularBrancos(xml, i);
    if (i != xml.size())
        return std::nullopt;
    return saida;
}

std::string CanonicoDoElemento(std::string_view texto, const ElementoComId& elemento)
{
    std::string canonico;
    canonico.reserve(texto.size() - elemento.inicio + 64);
    std::size_t i = elemento.inicio;
    if (!Percorrer(texto, i, elemento.nsPai, true, canonico, nullptr))
        throw EQvxDFeException("Erro ao canonizar o XML para a assinatura");  // read once already
    return canonico;
}

std::string Digest(const EVP_MD* md, std::string_view dados)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    if (EVP_Digest(dados.data(), dados.size(), digest, &tamanho, md, nullptr) != 1)
        throw EQvxDFeException("Erro ao calcular o digest: " + ErrosOpenSSL());
    return std::string(reinterpret_cast<const char*>(digest), tamanho);
}

bool Substituir(std::string& texto, std::string_view de, std::string_view para)
{
    const auto pos = texto.find(de);
    if (pos == std::string::npos)
        return false;
    texto.replace(pos, de.size(), para);
    return true;
}

std::optional<std::string> Assinar(std::string_view xml, const TAssinaturaNoTexto& pedido)
{
    // The fiscal profile: RSA, SHA-1 or SHA-256 (as the signature template names them).
    if (pedido.chavePrivada == nullptr || EVP_PKEY_base_id(pedido.chavePrivada) != EVP_PKEY_RSA ||
        pedido.digest == dgstSHA512)
        return std::nullopt;
    const EVP_MD* md = pedido.digest == dgstSHA256 ? EVP_sha256() : EVP_sha1();

    Registro registro;
    registro.idAttr = pedido.idAttr.empty() ? std::string_view("Id") : pedido.idAttr;
    registro.docElement = pedido.docElement;
    registro.nomeAssinatura = pedido.nomeAssinatura;
    auto saida = Serializar(xml, registro);
    if (!saida || registro.fimDocElement == std::string::npos || registro.docElementVazio)
        return std::nullopt;

    // The element the reference names, by its identifier; a repeated identifier is the tree
    // path's to refuse.
    const std::string uri = EncontrarURI(xml, pedido.docElement, pedido.idAttr);
    const ElementoComId* alvo = nullptr;
    for (const auto& elemento : registro.ids) {
        if (elemento.id != uri)
            continue;
        if (alvo)
            return std::nullopt;
        alvo = &elemento;
    }
    if (alvo == nullptr)
        return std::nullopt;
    for (std::size_t a = 0; a < registro.ids.size(); ++a)
        for (std::size_t b = a + 1; b < registro.ids.size(); ++b)
            if (registro.ids[a].id == registro.ids[b].id)
                return std::nullopt;

    std::string modelo = SignatureElement(uri, true, {}, pedido.digest);
    const std::string digest = EncodeBase64(Digest(md, CanonicoDoElemento(xml, *alvo)));
    if (!Substituir(modelo, "<DigestValue></DigestValue>", "<DigestValue>" + digest + "</DigestValue>"))
        return std::nullopt;
    Registro daAssinatura;
    daAssinatura.idAttr = registro.idAttr;
    daAssinatura.capturar = "SignedInfo";
    auto assinatura = Serializar(modelo, daAssinatura);
    if (!assinatura || !daAssinatura.capturado)
        return std::nullopt;
    const std::string valor =
        EncodeBase64(AssinarComChave(pedido.chavePrivada, md, CanonicoDoElemento(modelo, *daAssinatura.capturado)));
    if (!Substituir(*assinatura, "<SignatureValue/>", "<SignatureValue>" + valor + "</SignatureValue>"))
        return std::nullopt;

    saida->insert(registro.fimDocElement, *assinatura);
    return saida;
}

}  // namespace assinatura_texto
}  // namespace

std::optional<std::string> AssinarNoTexto(std::string_view xml, const TAssinaturaNoTexto& pedido)
{
    return assinatura_texto::Assinar(xml, pedido);
}

}  // namespace qvx
