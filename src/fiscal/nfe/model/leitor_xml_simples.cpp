/*
 * Reads XML by plain text search, without building a tree. One function cuts a group out of the
 * text and the other takes an element's text from such a group. Both report failure as an empty
 * string.
 */
#include "fiscal/nfe/model/leitor_xml_simples.h"

#include "fiscal/core/texto_util.h"
#include "fiscal/core/texto_xml.h"

namespace qvx {
namespace {

constexpr auto npos = std::string_view::npos;

// Position just after the first closing tag of `tag` at or after `inicio` ("</tag>", else the
// prefixed form "</tag:" up to its ":"); npos when there is none.
std::size_t depoisDoFechamento(std::string_view texto, std::string_view tag, std::size_t inicio)
{
    // The exact form is looked for in all the remaining text first, so a prefixed closing tag
    // counts only when no exact one follows.
    const std::string fechamento = "</" + std::string(tag) + ">";
    if (const auto pos = texto.find(fechamento, inicio); pos != npos)
        return pos + fechamento.size();
    const std::string prefixado = "</" + std::string(tag) + ":";
    if (const auto pos = texto.find(prefixado, inicio); pos != npos)
        return pos + prefixado.size();
    return npos;
}

}  // namespace

std::string ExtrairGrupoXml(std::string_view texto, std::string_view tag, int item)
{
    const std::string nome = Trim(tag);
    if (nome.empty() || item < 1)
        return {};
    std::size_t inicioBusca = 0;
    // Each pass moves past one closing tag, so item 3 starts searching after the second; too few
    // closings give an empty result.
    for (int i = 1; i < item; ++i) {
        inicioBusca = depoisDoFechamento(texto, nome, inicioBusca);
        if (inicioBusca == npos)
            return {};
    }
    const std::size_t fimBusca = depoisDoFechamento(texto, nome, inicioBusca);
    if (fimBusca == npos)
        return {};
    const std::string_view busca = texto.substr(inicioBusca, fimBusca - inicioBusca);

    std::size_t abertura = npos;
    // Each ending completes the name, so searching for det does not stop at detPag. A plain
    // opening wins over one with attributes, even if it stands later in the window.
    for (const char* depois : {">", " ", ":"}) {
        abertura = busca.find("<" + nome + depois);
        if (abertura != npos)
            break;
    }
    if (abertura == npos)
        return {};
    const std::size_t fim = depoisDoFechamento(busca, nome, abertura);
    if (fim == npos)
        return {};
    return TrimRight(busca.substr(abertura, fim - abertura));
}

std::string LerCampoTextoXml(std::string_view grupo, std::string_view tag)
{
    // Positions found in the upper-cased copy are used to cut the original grupo, so both must
    // have the same length.
    const std::string maiusculo = UpperCaseAscii(grupo);
    const std::string nome = UpperCaseAscii(Trim(tag));
    if (nome.empty())
        return {};
    const std::size_t fechamento = maiusculo.find("</" + nome + ">");
    if (fechamento == npos)
        return {};
    const std::string abertura = "<" + nome + ">";
    std::size_t inicio = maiusculo.find(abertura);
    if (inicio != npos && inicio > fechamento)
        return {};
    // Without a plain opening, the nearest ">" before the closing tag marks the start: if it is at
    // 8 and the closing tag at 11, the content is the two characters at 9 and 10.
    if (inicio != npos) {
        inicio += abertura.size();
    } else {
        // An opening tag with attributes: the content starts after its ">".
        inicio = maiusculo.rfind('>', fechamento);
        if (inicio == npos)
            return {};
        ++inicio;
    }
    return ReverterFiltroTextoXML(grupo.substr(inicio, fechamento - inicio));
}

}  // namespace qvx
