#include "fiscal/core/xml/erro_schema.h"

#include <regex>

namespace qvx {
namespace {

// The local name of "{namespace}name" or "name".
std::string semNamespace(const std::string& nome)
{
    const auto fecha = nome.rfind('}');
    return fecha == std::string::npos ? nome : nome.substr(fecha + 1);
}

// "( {ns}a, {ns}b )" as "a, b".
std::string listaSemNamespace(std::string lista)
{
    static const std::regex ns(R"(\{[^}]*\})");
    lista = std::regex_replace(lista, ns, "");
    static const std::regex ends(R"(^[\s(]+|[\s).]+$)");
    return std::regex_replace(lista, ends, "");
}

std::string motivo(const std::string& texto)
{
    std::smatch m;
    static const std::regex padrao(R"(\[facet 'pattern'\] The value '(.*)' is not accepted by the pattern '(.*)'\.?)");
    static const std::regex maximo(R"(\[facet 'maxLength'\] The value has a length of '(\d+)'; this exceeds the allowed maximum length of '(\d+)'\.?)");
    static const std::regex minimo(R"(\[facet 'minLength'\] The value has a length of '(\d+)'; this underruns the allowed minimum length of '(\d+)'\.?)");
    static const std::regex tamanho(R"(\[facet 'length'\] The value has a length of '(\d+)'; this differs from the allowed length of '(\d+)'\.?)");
    static const std::regex lista(R"(\[facet 'enumeration'\] The value '(.*)' is not an element of the set \{(.*)\}\.?)");
    static const std::regex digitos(R"(\[facet '(totalDigits|fractionDigits)'\] The value '(.*)' has more digits than are allowed \('(\d+)'\)\.?)");
    static const std::regex tipo(R"('(.*)' is not a valid value of the (?:atomic|list|union) type '(.*)'\.?)");
    static const std::regex foraDoLugar(R"(This element is not expected\. Expected is (.*))");
    static const std::regex naoEsperado(R"(This element is not expected\.?)");
    static const std::regex faltando(R"(Missing child element\(s\)\. Expected is (.*))");
    static const std::regex semFilhos(R"(Element content is not allowed, because the content type is empty\.?)");
    static const std::regex atributo(R"(The attribute '(.*)' is required but missing\.?)");
    if (std::regex_match(texto, m, padrao))
        return m[1].length() == 0 ? "vazio, e o leiaute exige um valor"
                                  : "o valor \"" + m[1].str() + "\" tem caracteres ou um formato que o leiaute não aceita";
    if (std::regex_match(texto, m, maximo))
        return "o valor tem " + m[1].str() + " caracteres, e o máximo é " + m[2].str();
    if (std::regex_match(texto, m, minimo))
        return "o valor tem " + m[1].str() + " caracteres, e o mínimo é " + m[2].str();
    if (std::regex_match(texto, m, tamanho))
        return "o valor tem " + m[1].str() + " caracteres, e deve ter " + m[2].str();
    if (std::regex_match(texto, m, lista))
        return "o valor \"" + m[1].str() + "\" não é um dos aceitos (" + m[2].str() + ")";
    if (std::regex_match(texto, m, digitos))
        return "o valor \"" + m[2].str() + "\" tem mais dígitos " +
               (m[1] == "totalDigits" ? "" : "decimais ") + "que os " + m[3].str() + " aceitos";
    if (std::regex_match(texto, m, tipo))
        return m[1].length() == 0 ? "vazio, e o leiaute exige um valor"
                                  : "o valor \"" + m[1].str() + "\" não é válido para o tipo " + semNamespace(m[2].str());
    if (std::regex_match(texto, m, foraDoLugar))
        return "não é esperado neste ponto do documento; era esperado: " + listaSemNamespace(m[1].str());
    if (std::regex_match(texto, m, naoEsperado))
        return "não é esperado neste ponto do documento";
    if (std::regex_match(texto, m, faltando))
        return "falta um campo obrigatório: " + listaSemNamespace(m[1].str());
    if (std::regex_match(texto, m, semFilhos))
        return "não pode ter conteúdo";
    if (std::regex_match(texto, m, atributo))
        return "falta o atributo obrigatório " + m[1].str();
    return texto;
}

}  // namespace

std::string DescreveErroSchema(std::string_view mensagem)
{
    std::string texto(mensagem);
    std::string linha;
    std::smatch m;
    static const std::regex comLinha(R"(^linha (\d+): ([\s\S]*)$)");
    if (std::regex_match(texto, m, comLinha)) {
        linha = m[1].str();
        texto = m[2].str();
    }
    std::string campo;
    static const std::regex elemento(R"(^Element '([^']*)'(?:, attribute '([^']*)')?: ([\s\S]*)$)");
    if (std::regex_match(texto, m, elemento)) {
        campo = semNamespace(m[1].str());
        if (m[2].matched)
            campo += "/@" + m[2].str();
        texto = m[3].str();
    }
    while (!texto.empty() && (texto.back() == '\n' || texto.back() == '\r' || texto.back() == ' '))
        texto.pop_back();
    std::string r = campo.empty() ? std::string("Documento") : "Campo " + campo;
    if (!linha.empty())
        r += " (linha " + linha + ")";
    return r + ": " + motivo(texto);
}

}  // namespace qvx
