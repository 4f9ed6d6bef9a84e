#pragma once
// Large documents for the readers' tests and benchmarks: a text field full of references and
// a document of many items, each of the size asked.

#include <cstddef>
#include <string>

namespace qvx::test {

// A text field of `kb` kilobytes, with references and accents all along it.
inline std::string campoDeTexto(int kb)
{
    const std::size_t tamanho = static_cast<std::size_t>(kb) * 1024;
    std::string texto = "<infCpl>";
    texto.reserve(tamanho + 64);
    while (texto.size() < tamanho)
        texto += "P&amp;D &lt;a&gt; preço &#x20AC; &#233; ";
    return texto + "</infCpl>";
}

// An NF-e body of `itens` items, numbered from 1 in their cProd.
inline std::string documentoDeItens(int itens)
{
    std::string xml = "<NFe><infNFe versao=\"4.00\">";
    for (int i = 1; i <= itens; ++i)
        xml += "<det nItem=\"" + std::to_string(i) + "\"><prod><cProd>" + std::to_string(i) +
               "</cProd><xProd>Produto &amp; cia</xProd><vProd>1.50</vProd></prod></det>";
    return xml + "<total><vNF>0</vNF></total></infNFe></NFe>";
}

}  // namespace qvx::test
