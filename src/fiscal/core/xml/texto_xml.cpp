/*
 * Turns plain UTF-8 text into element content and back, and puts the UTF-8 declaration in front of
 * a document. On the way out, a text that needs no change is returned at once; any other is
 * reduced to the accepted characters, escaped, has its blanks and line breaks treated, and is
 * trimmed. Cutting to a maximum length works on that filtered result, because it counts a
 * reference as one character. The way back decodes references in a single forward pass. The
 * functions share no state.
 */
#include "fiscal/core/xml/texto_xml.h"

#include <optional>

#include "fiscal/core/texto_util.h"
#include "platform/text/utf8.h"

namespace qvx {
namespace {

constexpr std::string_view kDeclaracaoUtf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
constexpr std::string_view kMarcaDeOrdemUtf8 = "\xEF\xBB\xBF";

bool declaraUtf8(std::string_view xml)
{
    // The standard declaration is 38 characters long, so it fits in the 50 examined. The second
    // search starts at "encoding", so a "utf-8" standing before it does not count.
    const std::string inicio = LowerCaseAscii(xml.substr(0, 50));
    const auto encoding = inicio.find("encoding");
    return encoding != std::string::npos && inicio.find("utf-8", encoding) != std::string::npos;
}

std::string collapseBlanks(std::string_view texto)
{
    std::string out;
    out.reserve(texto.size());
    // Only the blank itself is collapsed: "a   b" becomes "a b", while a line break between two
    // blanks keeps both.
    for (char c : texto)
        if (c != ' ' || out.empty() || out.back() != ' ')
            out.push_back(c);
    return out;
}

int digitValue(char c, int base)
{
    int valor = -1;
    if (c >= '0' && c <= '9')
        valor = c - '0';
    else if (c >= 'a' && c <= 'f')
        valor = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        valor = c - 'A' + 10;
    // A letter is no digit in base 10: "a" gives 10, which is not below the base, so the result is
    // -1.
    return valor < base ? valor : -1;
}

// The characters a document may hold; a reference to any other is no reference.
bool isXmlChar(char32_t cp)
{
    // Leaves out the surrogates, U+FFFE, U+FFFF and the control characters other than tab, line
    // feed and carriage return.
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD)
           || (cp >= 0x10000 && cp <= 0x10FFFF);
}

// The code point of "#65" or "#x41" (the text between "&" and ";"), or nothing.
std::optional<char32_t> characterReference(std::string_view nome)
{
    if (nome.size() < 2 || nome[0] != '#')
        return std::nullopt;
    // Only the small "x" marks hexadecimal; "#X41" is taken as decimal and refused at its "X".
    const bool hexadecimal = nome[1] == 'x';
    const std::string_view digitos = nome.substr(hexadecimal ? 2 : 1);
    const int base = hexadecimal ? 16 : 10;
    if (digitos.empty())
        return std::nullopt;
    char32_t cp = 0;
    for (char c : digitos) {
        const int d = digitValue(c, base);
        // Checked before each multiplication, so cp cannot overflow 32 bits however many digits
        // follow: the largest value let through, 0x10FFFF, times 16 plus 15 still fits. For
        // "#x41", cp goes from 4 to 4 * 16 + 1 = 65.
        if (d < 0 || cp > 0x10FFFF)
            return std::nullopt;
        cp = cp * static_cast<char32_t>(base) + static_cast<char32_t>(d);
    }
    if (!isXmlChar(cp))
        return std::nullopt;
    return cp;
}

std::optional<char> predefinedEntity(std::string_view nome)
{
    if (nome == "amp")
        return '&';
    if (nome == "lt")
        return '<';
    if (nome == "gt")
        return '>';
    if (nome == "quot")
        return '"';
    if (nome == "apos")
        return '\'';
    return std::nullopt;
}

// The plain text a typographic character stands for; empty for a character that has none.
std::string_view equivalenteSimples(char32_t cp)
{
    // Some results are themselves markup characters, such as "<" for U+2039, so escaping has to
    // come after this replacement.
    switch (cp) {
    case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2015: case 0x2212: case 0x2022:
    case 0x2043:
        return "-";
    case 0x2018: case 0x2019: case 0x201A: case 0x201B: case 0x2032: case 0x2035:
        return "'";
    case 0x201C: case 0x201D: case 0x201E: case 0x201F: case 0x2033: case 0x2036:
        return "\"";
    case 0x2039: return "<";
    case 0x203A: return ">";
    case 0x2026: return "...";
    case 0x20AC: return "EUR";
    case 0x2122: return "TM";
    case 0x2030: return "%o";
    case 0x2020: case 0x2021: return "+";
    case 0x02C6: return "^";
    case 0x02DC: return "~";
    case 0x0192: return "f";
    case 0x0152: return "OE";
    case 0x0153: return "oe";
    case 0x0160: return "S";
    case 0x0161: return "s";
    case 0x017D: return "Z";
    case 0x017E: return "z";
    case 0x0178: return "Y";
    case 0x00A0: case 0x2002: case 0x2003: case 0x2009: case 0x202F: case 0x2007: case 0x2008: case 0x200A:
        return " ";
    default: return {};
    }
}

// The text reduced to what the layouts' text type accepts: the printable characters from
// U+0020 to U+00FF. Typographic characters become their plain equivalents, a tab a blank;
// line breaks stay for the step that replaces them; anything else is dropped.
std::string textoDoLeiaute(std::string_view texto)
{
    std::string out;
    out.reserve(texto.size());
    // Works on code points, not bytes. The no-break space U+00A0 is kept out of the copied range
    // so that it reaches equivalenteSimples and becomes an ordinary blank; U+007F to U+009F have
    // no equivalent there and vanish.
    for (const char32_t cp : utf8::decode(texto)) {
        if (cp == '\n' || cp == '\r')
            out.push_back(static_cast<char>(cp));
        else if (cp == '\t')
            out.push_back(' ');
        else if ((cp >= 0x20 && cp < 0x7F) || (cp > 0xA0 && cp <= 0xFF))
            utf8::append(out, cp);
        else
            out.append(equivalenteSimples(cp));
    }
    return out;
}

}  // namespace

std::string TrocarQuebrasDeLinha(std::string_view texto, std::string_view quebra)
{
    // CR LF is replaced first; if single CRs went first, one CR LF would count as two breaks.
    std::string lf = StringReplaceAll(StringReplaceAll(texto, "\r\n", "\n"), "\r", "\n");
    return quebra == "\n" ? lf : StringReplaceAll(lf, "\n", quebra);
}

std::string EscaparTextoXML(std::string_view texto)
{
    std::string out;
    out.reserve(texto.size());
    // Each input byte is looked at once, so the "&" of an added reference is not escaped again.
    // Bytes of multi-byte UTF-8 characters match no case and are copied.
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
    // An empty search text would be found at the same position forever, and the loop would not
    // end.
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
        // Continues after the match, so matches do not overlap and the replacement is not
        // searched: "aa" to "b" turns "aaa" into "ba".
        pos = at + de.size();
    }
    out.append(texto.substr(pos));
    return out;
}

bool TextoXMLInalterado(std::string_view texto, bool RetirarEspacos)
{
    if (texto.empty() || texto.front() == ' ' || texto.back() == ' ')
        return false;
    char anterior = 0;
    for (const char c : texto) {
        // Bytes of non-ASCII characters fail here whether char is signed (they are below the
        // blank) or unsigned (they are above "~").
        if (c < ' ' || c > '~' || c == '&' || c == '<' || c == '>' || c == '"' || c == '\'')
            return false;
        if (RetirarEspacos && c == ' ' && anterior == ' ')
            return false;
        anterior = c;
    }
    return true;
}

std::string FiltrarTextoXML(bool RetirarEspacos, std::string_view aTexto, bool RetirarAcentos,
                            bool SubstituirQuebrasLinha, std::string_view QuebraLinha)
{
    if (TextoXMLInalterado(aTexto, RetirarEspacos))
        return std::string(aTexto);
    // Typographic characters are made plain before the accents go, which would drop them.
    std::string texto = textoDoLeiaute(aTexto);
    texto = EscaparTextoXML(RetirarAcentos ? TiraAcentos(texto) : texto);
    if (RetirarEspacos)
        texto = collapseBlanks(texto);
    // A text that trims to nothing skips this step, so it ends empty and not as a row of
    // QuebraLinha. The replacement goes in after the escaping and is written as given, so it must
    // already be valid element content.
    if (SubstituirQuebrasLinha && !Trim(texto).empty())
        texto = TrocarQuebrasDeLinha(texto, QuebraLinha);
    return Trim(texto);
}

std::string CortarTextoXML(std::string_view filtrado, std::size_t maximo)
{
    std::size_t caracteres = 0;
    std::size_t pos = 0;
    while (pos < filtrado.size() && caracteres < maximo) {
        std::size_t fim = pos + 1;
        // A reference counts as one character up to its ";". With "a&amp;b" and a maximum of 2,
        // pos goes from 0 to 1 to 6 and the result is "a&amp;".
        if (filtrado[pos] == '&') {
            const std::size_t pontoEVirgula = filtrado.find(';', pos);
            if (pontoEVirgula != std::string_view::npos)
                fim = pontoEVirgula + 1;
        } else {
            // Takes in the UTF-8 continuation bytes (10xxxxxx), so an accented letter of two bytes
            // counts once and is not split.
            while (fim < filtrado.size() && (static_cast<unsigned char>(filtrado[fim]) & 0xC0) == 0x80)
                ++fim;
        }
        ++caracteres;
        pos = fim;
    }
    return Trim(std::string(filtrado.substr(0, pos)));
}

std::string ReverterFiltroTextoXML(std::string_view aTexto)
{
    std::string texto;
    texto.reserve(aTexto.size());
    std::size_t pos = 0;
    // Searched forward only, so that a text of many "&" without ";" stays linear.
    std::size_t pontoEVirgula = 0;
    while (pos < aTexto.size()) {
        const std::size_t amp = aTexto.find('&', pos);
        if (amp == std::string_view::npos)
            break;
        texto.append(aTexto.substr(pos, amp - pos));
        pos = amp + 1;
        // A ";" found earlier is still the next one as long as it lies after this "&". Starting at
        // 0 forces the search at the first "&", and once none is left the npos stays.
        if (pontoEVirgula != std::string_view::npos && pontoEVirgula <= amp)
            pontoEVirgula = aTexto.find(';', amp + 1);
        if (pontoEVirgula == std::string_view::npos) {
            texto.push_back('&');
            continue;
        }
        // In "R&D &lt;" the first name is "D &lt", which is no reference, so only that "&" is
        // copied and scanning goes on right after it. The second "&" then finds "lt", giving "R&D
        // <".
        const std::string_view nome = aTexto.substr(amp + 1, pontoEVirgula - amp - 1);
        if (const auto c = predefinedEntity(nome)) {
            texto.push_back(*c);
            pos = pontoEVirgula + 1;
        } else if (const auto cp = characterReference(nome)) {
            utf8::append(texto, *cp);
            pos = pontoEVirgula + 1;
        } else {
            texto.push_back('&');
        }
    }
    texto.append(aTexto.substr(pos));
    // Trimming comes after decoding, so a blank written as a reference at either end goes too.
    return Trim(texto);
}

std::string ConverteXMLtoUTF8(std::string xml)
{
    // A file saved by an editor may begin with the byte-order mark; left in front, the
    // declaration added or kept would stand after it and the text would read as empty.
    if (xml.starts_with(kMarcaDeOrdemUtf8))
        xml.erase(0, kMarcaDeOrdemUtf8.size());
    if (declaraUtf8(xml))
        return xml;
    if (xml.starts_with("<?xml")) {
        // A declaration without its "?>" has no known end and is left in place.
        const auto fim = xml.find("?>");
        if (fim != std::string::npos)
            xml.erase(0, fim + 2);
    }
    // Also reached by a text without a declaration; an empty text becomes the declaration alone.
    return std::string(kDeclaracaoUtf8) + xml;
}

}  // namespace qvx
