#include "fiscal/core/xml/texto_xml.h"

#include "fiscal/core/texto_util.h"
#include "platform/text/win1252.h"

namespace qvx {
namespace {

constexpr std::string_view kDeclaracaoUtf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

bool declaraUtf8(std::string_view xml)
{
    const std::string inicio = LowerCaseAscii(xml.substr(0, 50));
    const auto encoding = inicio.find("encoding");
    return encoding != std::string::npos && inicio.find("utf-8", encoding) != std::string::npos;
}

std::string collapseBlanks(std::string_view texto)
{
    std::string out;
    out.reserve(texto.size());
    for (char c : texto)
        if (c != ' ' || out.empty() || out.back() != ' ')
            out.push_back(c);
    return out;
}

std::string replaceLineBreaks(std::string_view texto, std::string_view quebra)
{
    std::string lf = StringReplaceAll(StringReplaceAll(texto, "\r\n", "\n"), "\r", "\n");
    return quebra == "\n" ? lf : StringReplaceAll(lf, "\n", quebra);
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The hexadecimal digits read two by two as Windows-1252 bytes (an odd last digit is
// ignored); the digits themselves when a pair is not hexadecimal.
std::string decodeHexReference(std::string_view digitos)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < digitos.size(); i += 2) {
        const int alto = hexValue(digitos[i]);
        const int baixo = hexValue(digitos[i + 1]);
        if (alto < 0 || baixo < 0)
            return std::string(digitos);
        bytes.push_back(static_cast<char>(alto * 16 + baixo));
    }
    return win1252::toUtf8(bytes);
}

}  // namespace

std::string EscaparTextoXML(std::string_view texto)
{
    std::string out;
    out.reserve(texto.size());
    for (char c : texto) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

std::string StringReplaceAll(std::string_view texto, std::string_view de, std::string_view para)
{
    if (de.empty())
        return std::string(texto);
    std::string out;
    out.reserve(texto.size());
    std::size_t pos = 0;
    while (true) {
        const std::size_t at = texto.find(de, pos);
        if (at == std::string_view::npos)
            break;
        out.append(texto.substr(pos, at - pos));
        out.append(para);
        pos = at + de.size();
    }
    out.append(texto.substr(pos));
    return out;
}

std::string FiltrarTextoXML(bool RetirarEspacos, std::string_view aTexto, bool RetirarAcentos,
                            bool SubstituirQuebrasLinha, std::string_view QuebraLinha)
{
    std::string texto = RetirarAcentos ? TiraAcentos(aTexto) : std::string(aTexto);
    texto = EscaparTextoXML(win1252::reduce(texto));
    if (RetirarEspacos)
        texto = collapseBlanks(texto);
    if (SubstituirQuebrasLinha && !Trim(texto).empty())
        texto = replaceLineBreaks(texto, QuebraLinha);
    return Trim(texto);
}

std::string ReverterFiltroTextoXML(std::string_view aTexto)
{
    std::string texto = StringReplaceAll(aTexto, "&amp;", "&");
    texto = StringReplaceAll(texto, "&lt;", "<");
    texto = StringReplaceAll(texto, "&gt;", ">");
    texto = StringReplaceAll(texto, "&quot;", "\"");
    texto = StringReplaceAll(texto, "&#39;", "'");
    // Each pass replaces a reference by fewer characters than it had, so the loop ends.
    for (std::size_t inicio = texto.find("&#x"); inicio != std::string::npos; inicio = texto.find("&#x")) {
        const std::size_t fim = texto.find(';', inicio);
        const std::size_t tamanho = fim == std::string::npos ? texto.size() - inicio : fim - inicio + 1;
        const std::string referencia = texto.substr(inicio, tamanho);
        const std::size_t digitos = tamanho - 3 - (fim == std::string::npos ? 0 : 1);
        const std::string resultado = decodeHexReference(std::string_view(referencia).substr(3, digitos));
        texto = StringReplaceAll(texto, referencia, resultado);
    }
    return Trim(texto);
}

std::string ConverteXMLtoUTF8(std::string xml)
{
    if (declaraUtf8(xml))
        return xml;
    if (xml.starts_with("<?xml")) {
        const auto fim = xml.find("?>");
        if (fim != std::string::npos)
            xml.erase(0, fim + 2);
    }
    return std::string(kDeclaracaoUtf8) + xml;
}

}  // namespace qvx
