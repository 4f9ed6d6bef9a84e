/*
 * Runs trees through the writer and cuts up the resulting text for the test cases. The fixture
 * fixes the clock and the time zone, then escrever generates the XML, checks that it is well
 * formed and returns it with the result and the alerts. The text helpers search plain strings
 * instead of parsing, so they depend on the compact form in which the writer emits XML.
 */
#include "xml_teste.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/test_pki.h"

namespace qvx::test {

std::string golden(const std::string& nome)
{
    std::ifstream arquivo(std::string(QVX_NFE_WRITER_GOLDEN_DIR "/") + nome, std::ios::binary);
    EXPECT_TRUE(arquivo) << "golden ausente: " << nome;
    std::string resultado, linha;
    while (std::getline(arquivo, linha)) {
        const auto inicio = linha.find_first_not_of(" \t");
        if (inicio == std::string::npos)
            continue;
        // On a line holding just a carriage return this finds nothing, and adding 1 wraps to 0, so
        // an empty piece is appended.
        auto fim = linha.find_last_not_of("\r");
        resultado += linha.substr(inicio, fim + 1 - inicio);
    }
    return resultado;
}

std::string malFormado(const std::string& xml)
{
    static std::atomic<int> sequencia{0};
    // The process number and the counter keep the names apart between programs and between calls.
    const auto caminho = std::filesystem::temp_directory_path()
                         / ("qvx-nfe-w-" + std::to_string(getpid()) + "-" + std::to_string(++sequencia) + ".xml");
    std::ofstream(caminho, std::ios::binary) << xml;
    std::string saida;
    const int status = runProgram({"xmllint", "--noout", "--nonet", caminho.string()}, &saida);
    std::filesystem::remove(caminho);
    // An empty string means well formed; otherwise the result holds the xmllint status and its
    // messages.
    return status == 0 ? std::string() : "xmllint " + std::to_string(status) + ": " + saida;
}

std::string itens(std::string_view xml)
{
    const auto inicio = xml.find("<det nItem");
    const auto fim = xml.rfind("</det>");
    if (inicio == std::string_view::npos || fim == std::string_view::npos)
        return {};
    return std::string(xml.substr(inicio, fim + 6 - inicio));
}

std::string elemento(std::string_view xml, std::string_view tag)
{
    const std::string abre = "<" + std::string(tag);
    const std::string fecha = "</" + std::string(tag) + ">";
    auto inicio = xml.find(abre);
    while (inicio != std::string_view::npos) {
        // The next character must end the name, or a search for infNFe would stop at infNFeSupl.
        const char depois = inicio + abre.size() < xml.size() ? xml[inicio + abre.size()] : '\0';
        if (depois == '>' || depois == ' ' || depois == '/')
            break;
        inicio = xml.find(abre, inicio + 1);
    }
    if (inicio == std::string_view::npos)
        return {};
    const auto vazio = xml.find("/>", inicio);
    const auto fimTag = xml.find('>', inicio);
    // The element is empty when its first closing bracket belongs to the short form, and is
    // returned up to there.
    if (vazio != std::string_view::npos && vazio + 1 == fimTag)
        return std::string(xml.substr(inicio, fimTag + 1 - inicio));
    // Takes the first closing tag, so the element must not contain another of the same name.
    const auto fim = xml.find(fecha, inicio);
    if (fim == std::string_view::npos)
        return {};
    return std::string(xml.substr(inicio, fim + fecha.size() - inicio));
}

int ocorrencias(std::string_view xml, std::string_view trecho)
{
    int n = 0;
    for (auto pos = xml.find(trecho); pos != std::string_view::npos; pos = xml.find(trecho, pos + trecho.size()))
        ++n;
    return n;
}

void EscritorNFeTeste::SetUp()
{
    // Saved before the mode changes, so that TearDown can put the program-wide setting back.
    fusoAnterior_.Assign(TimeZoneConf());
    TimeZoneConf().SetModoDeteccao(tzPCN);
    RelogioDFe::definir([] { return EncodeDateTime(2024, 6, 14, 12, 0, 0); });
}

void EscritorNFeTeste::TearDown()
{
    RelogioDFe::restaurar();
    TimeZoneConf().Assign(fusoAnterior_);
}

Escrita EscritorNFeTeste::escrever(TNFe& nfe, const std::function<void(TNFeW&)>& ajustar)
{
    TNFeW escritor(nfe);
    // Options are set before GerarXml, which reads them.
    if (ajustar)
        ajustar(escritor);
    Escrita escrita;
    escrita.ok = escritor.GerarXml();
    escrita.xml = escritor.Gerador.ArquivoFormatoXML;
    escrita.alertas = escritor.Gerador.ListaDeAlertas;
    EXPECT_BEM_FORMADO(escrita.xml);
    return escrita;
}

int digitoVerificador(std::string_view chave43)
{
    int soma = 0;
    int peso = 2;
    for (auto it = chave43.rbegin(); it != chave43.rend(); ++it) {
        soma += (*it - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    // For the NFC-e golden key the weighted sum is 417 and the remainder 10, which gives digit 1.
    // Remainders 0 and 1 give 0, since 11 and 10 do not fit in one digit.
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

}  // namespace qvx::test
