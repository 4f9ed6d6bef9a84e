/*
 * Flattens an XML document with libxml2 into sorted lines of path and value, and reports the lines
 * by which two such lists differ. The tree is walked recursively, each element giving its
 * attributes, then its children, then its own text. Sorting comes last, and the comparison relies
 * on it.
 */
#include "caminhos_xml.h"

#include <algorithm>
#include <iterator>
#include <map>

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace qvx::test {
namespace {

std::string texto(const xmlChar* t) { return t ? reinterpret_cast<const char*>(t) : ""; }

// A text of blanks only becomes empty, which is how indentation between elements drops out of the
// lists.
std::string aparado(const std::string& s)
{
    const auto inicio = s.find_first_not_of(" \t\r\n");
    if (inicio == std::string::npos)
        return {};
    return s.substr(inicio, s.find_last_not_of(" \t\r\n") + 1 - inicio);
}

// Namespace declarations do not appear because libxml2 keeps them apart from the properties list.
// An element with no attribute, text or child leaves no line.
void percorrer(xmlNode* elemento, const std::string& caminho, std::vector<std::string>& saida)
{
    for (xmlAttr* a = elemento->properties; a; a = a->next) {
        xmlChar* valor = xmlNodeGetContent(reinterpret_cast<xmlNode*>(a));
        saida.push_back(caminho + "/@" + texto(a->name) + "=" + texto(valor));
        xmlFree(valor);
    }
    // Counts per name among the children of this element only: a, b, a become a[1], b[1], a[2].
    std::map<std::string, int> vistos;
    // Text pieces split by child elements or CDATA are joined before trimming, so the way a value
    // is divided does not matter.
    std::string conteudo;
    for (xmlNode* filho = elemento->children; filho; filho = filho->next) {
        if (filho->type == XML_ELEMENT_NODE) {
            const std::string nome = texto(filho->name);
            percorrer(filho, caminho + "/" + nome + "[" + std::to_string(++vistos[nome]) + "]", saida);
        } else if (filho->type == XML_TEXT_NODE || filho->type == XML_CDATA_SECTION_NODE) {
            conteudo += texto(filho->content);
        }
    }
    if (const std::string t = aparado(conteudo); !t.empty())
        saida.push_back(caminho + "=" + t);
}

// Depth first in document order, testing an element before its descendants; a null start gives
// null.
xmlNode* procurar(xmlNode* no, std::string_view nome)
{
    for (; no; no = no->next) {
        if (no->type != XML_ELEMENT_NODE)
            continue;
        if (texto(no->name) == nome)
            return no;
        if (xmlNode* achado = procurar(no->children, nome))
            return achado;
    }
    return nullptr;
}

}  // namespace

std::vector<std::string> CaminhosEValores(std::string_view xml, std::string_view raiz)
{
    xmlDoc* doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "documento.xml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc)
        return {"documento mal formado"};
    xmlNode* inicio = xmlDocGetRootElement(doc);
    if (!raiz.empty())
        inicio = procurar(inicio, raiz);
    std::vector<std::string> saida;
    // The path starts at the chosen element, so its depth in either document does not count. The
    // lines are copies and outlive the tree freed below.
    if (inicio)
        percorrer(inicio, "/" + texto(inicio->name) + "[1]", saida);
    else
        saida.push_back("elemento ausente: " + std::string(raiz));
    xmlFreeDoc(doc);
    std::sort(saida.begin(), saida.end());
    return saida;
}

// Both lists must be sorted, as set_difference requires. A changed value gives two lines, "-
// /a[1]=1" and "+ /a[1]=2".
std::string DiferencasDeCaminhos(const std::vector<std::string>& antes, const std::vector<std::string>& depois)
{
    std::vector<std::string> so_antes, so_depois;
    std::set_difference(antes.begin(), antes.end(), depois.begin(), depois.end(), std::back_inserter(so_antes));
    std::set_difference(depois.begin(), depois.end(), antes.begin(), antes.end(), std::back_inserter(so_depois));
    std::string saida;
    for (const auto& s : so_antes)
        saida += "- " + s + "\n";
    for (const auto& s : so_depois)
        saida += "+ " + s + "\n";
    return saida;
}

}  // namespace qvx::test
