/*
 * Turns one message of the schema validator into a Portuguese sentence. DescreveErroSchema takes
 * the message apart from the left: first the line number, then the element's name and, if given,
 * its attribute. What remains goes to motivo, which compares it with the known message forms,
 * mostly through entre and doisEntre, and builds the reason from the parts they cut out. Text that
 * fits no form passes through untranslated. Nothing here keeps state between messages.
 */
#include "fiscal/core/xml/erro_schema.h"

#include <optional>
#include <utility>
#include <vector>

namespace qvx {
namespace {

// The validator's messages quote the values of the document, whose length its author sets:
// they are taken apart by plain searches, whose cost follows the text's length, never by a
// regular expression (std::regex recurses once per character and overflows the stack on a
// value of some thousands of characters).

bool soDigitos(std::string_view t)
{
    // An empty text is no number, so "linha : " is not taken for a line prefix.
    if (t.empty())
        return false;
    for (char c : t)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// `texto` as `inicio` + A + `fim`, `fim` followed or not by ".": A.
std::optional<std::string> entre(std::string_view texto, std::string_view inicio, std::string_view fim)
{
    if (!texto.starts_with(inicio))
        return std::nullopt;
    // The start is cut off before the end is looked for, so one quote cannot serve as both:
    // between two quotes, the lone text "'" gives nothing and "''" gives an empty A.
    texto.remove_prefix(inicio.size());
    if (!texto.ends_with(fim)) {
        if (!texto.ends_with('.'))
            return std::nullopt;
        texto.remove_suffix(1);
        if (!texto.ends_with(fim))
            return std::nullopt;
    }
    return std::string(texto.substr(0, texto.size() - fim.size()));
}

// `texto` as `inicio` + A + `meio` + B + `fim` (as entre), A the longest it can be: A and B.
std::optional<std::pair<std::string, std::string>> doisEntre(std::string_view texto, std::string_view inicio,
                                                             std::string_view meio, std::string_view fim)
{
    const auto miolo = entre(texto, inicio, fim);
    if (!miolo)
        return std::nullopt;
    // The last occurrence is taken because A is a value quoted from the document and may contain
    // the same phrase.
    const std::size_t corte = miolo->rfind(meio);
    if (corte == std::string::npos)
        return std::nullopt;
    return std::pair{miolo->substr(0, corte), miolo->substr(corte + meio.size())};
}

bool igualComPonto(std::string_view texto, std::string_view frase)
{
    return texto == frase || (texto.size() == frase.size() + 1 && texto.starts_with(frase) && texto.back() == '.');
}

// The local name of "{namespace}name" or "name".
std::string semNamespace(const std::string& nome)
{
    const auto fecha = nome.rfind('}');
    return fecha == std::string::npos ? nome : nome.substr(fecha + 1);
}

// "( {ns}a, {ns}b )" as "a, b".
std::string listaSemNamespace(const std::string& lista)
{
    std::string r;
    for (std::size_t i = 0; i < lista.size(); ++i) {
        if (lista[i] == '{') {
            const std::size_t fecha = lista.find('}', i);
            if (fecha != std::string::npos) {
                // The loop's own step then passes the closing brace. An opening brace that is
                // never closed stays in the text.
                i = fecha;
                continue;
            }
        }
        r += lista[i];
    }
    // The blanks are listed by hand: std::isspace depends on the locale and is undefined for the
    // negative char values that UTF-8 text can hold.
    const auto branco = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    std::size_t de = 0;
    while (de < r.size() && (branco(r[de]) || r[de] == '('))
        ++de;
    std::size_t ate = r.size();
    // The full stop goes together with the bracket, so "( {ns}a, {ns}b )." gives "a, b". The bound
    // keeps the two ends from crossing when there is nothing else in the text.
    while (ate > de && (branco(r[ate - 1]) || r[ate - 1] == ')' || r[ate - 1] == '.'))
        --ate;
    return r.substr(de, ate - de);
}

std::string motivo(const std::string& texto)
{
    // The pattern, which is the second part, is left out of the answer.
    if (const auto m = doisEntre(texto, "[facet 'pattern'] The value '", "' is not accepted by the pattern '", "'"))
        return m->first.empty() ? "vazio, e o leiaute exige um valor"
                                : "o valor \"" + m->first + "\" tem caracteres ou um formato que o leiaute não aceita";
    const struct {
        const char *inicio, *meio, *texto;
    } comprimentos[] = {
        {"[facet 'maxLength'] The value has a length of '", "'; this exceeds the allowed maximum length of '",
         "caracteres, e o máximo é "},
        {"[facet 'minLength'] The value has a length of '", "'; this underruns the allowed minimum length of '",
         "caracteres, e o mínimo é "},
        {"[facet 'length'] The value has a length of '", "'; this differs from the allowed length of '",
         "caracteres, e deve ter "},
    };
    // Lengths '130' and '120' in the maxLength form give "o valor tem 130 caracteres, e o máximo é
    // 120". If either part is not plain digits the form does not match and the later ones are
    // tried.
    for (const auto& c : comprimentos)
        if (const auto m = doisEntre(texto, c.inicio, c.meio, "'"); m && soDigitos(m->first) && soDigitos(m->second))
            return "o valor tem " + m->first + " " + c.texto + m->second;
    if (const auto m =
            doisEntre(texto, "[facet 'enumeration'] The value '", "' is not an element of the set {", "}"))
        return "o valor \"" + m->first + "\" não é um dos aceitos (" + m->second + ")";
    // Only the limit must be digits, as the value may carry a sign or a decimal point. A
    // totalDigits value '12345' with the limit '4' gives: o valor "12345" tem mais dígitos que os
    // 4 aceitos.
    for (const std::string faceta : {"totalDigits", "fractionDigits"})
        if (const auto m = doisEntre(texto, "[facet '" + faceta + "'] The value '",
                                     "' has more digits than are allowed ('", "')");
            m && soDigitos(m->second))
            return "o valor \"" + m->first + "\" tem mais dígitos " + (faceta == "totalDigits" ? "" : "decimais ") +
                   "que os " + m->second + " aceitos";
    {
        // the value is the longest text before any of the three kinds
        std::optional<std::pair<std::string, std::string>> melhor;
        // doisEntre finds the last phrase of one kind; comparing the lengths finds the last over
        // the three kinds, so a phrase quoted inside the value does not cut it short.
        for (const char* tipo : {"atomic", "list", "union"})
            if (const auto m = doisEntre(texto, "'", std::string("' is not a valid value of the ") + tipo + " type '", "'");
                m && (!melhor || m->first.size() > melhor->first.size()))
                melhor = m;
        if (melhor)
            return melhor->first.empty()
                       ? "vazio, e o leiaute exige um valor"
                       : "o valor \"" + melhor->first + "\" não é válido para o tipo " + semNamespace(melhor->second);
    }
    constexpr std::string_view foraDoLugar = "This element is not expected. Expected is ";
    if (texto.starts_with(foraDoLugar))
        return "não é esperado neste ponto do documento; era esperado: "
               + listaSemNamespace(texto.substr(foraDoLugar.size()));
    if (igualComPonto(texto, "This element is not expected"))
        return "não é esperado neste ponto do documento";
    constexpr std::string_view faltando = "Missing child element(s). Expected is ";
    if (texto.starts_with(faltando))
        return "falta um campo obrigatório: " + listaSemNamespace(texto.substr(faltando.size()));
    if (igualComPonto(texto, "Element content is not allowed, because the content type is empty"))
        return "não pode ter conteúdo";
    if (const auto m = entre(texto, "The attribute '", "' is required but missing"))
        return "falta o atributo obrigatório " + *m;
    return texto;
}

}  // namespace

std::string DescreveErroSchema(std::string_view mensagem)
{
    std::string texto(mensagem);
    std::string linha;
    constexpr std::string_view prefixoLinha = "linha ";
    if (texto.starts_with(prefixoLinha)) {
        const std::size_t doisPontos = texto.find(": ", prefixoLinha.size());
        if (doisPontos != std::string::npos
            && soDigitos(std::string_view(texto).substr(prefixoLinha.size(), doisPontos - prefixoLinha.size()))) {
            linha = texto.substr(prefixoLinha.size(), doisPontos - prefixoLinha.size());
            texto.erase(0, doisPontos + 2);
        }
    }
    std::string campo;
    constexpr std::string_view prefixoElemento = "Element '";
    if (texto.starts_with(prefixoElemento)) {
        const std::size_t fimNome = texto.find('\'', prefixoElemento.size());
        // npos is carried along when the name has no closing quote, and the tests below check for
        // it before calling substr, which would throw on it.
        std::size_t resto = fimNome == std::string::npos ? fimNome : fimNome + 1;
        std::string nome = fimNome == std::string::npos ? std::string()
                                                         : texto.substr(prefixoElemento.size(), fimNome - prefixoElemento.size());
        std::string atributo;
        bool temAtributo = false;
        constexpr std::string_view prefixoAtributo = ", attribute '";
        if (resto != std::string::npos && std::string_view(texto).substr(resto).starts_with(prefixoAtributo)) {
            const std::size_t fimAtributo = texto.find('\'', resto + prefixoAtributo.size());
            if (fimAtributo != std::string::npos) {
                atributo = texto.substr(resto + prefixoAtributo.size(), fimAtributo - resto - prefixoAtributo.size());
                temAtributo = true;
                resto = fimAtributo + 1;
            }
        }
        // The prefix is removed only if ": " follows it; otherwise the whole text stays and the
        // answer begins with "Documento". An attribute Id on infNFe makes the field "infNFe/@Id".
        if (resto != std::string::npos && std::string_view(texto).substr(resto).starts_with(": ")) {
            campo = semNamespace(nome);
            if (temAtributo)
                campo += "/@" + atributo;
            texto.erase(0, resto + 2);
        }
    }
    // Must precede motivo: the forms allow one full stop at the end, and a line break after it
    // would make the tests of the ending fail.
    while (!texto.empty() && (texto.back() == '\n' || texto.back() == '\r' || texto.back() == ' '))
        texto.pop_back();
    std::string r = campo.empty() ? std::string("Documento") : "Campo " + campo;
    if (!linha.empty())
        r += " (linha " + linha + ")";
    return r + ": " + motivo(texto);
}

}  // namespace qvx
