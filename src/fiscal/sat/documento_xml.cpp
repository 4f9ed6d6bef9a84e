/*
 * Examines and strips the opening of an XML text by plain string search, without parsing, and
 * forwards whole-file writes to the core routine.
 */
#include "fiscal/sat/documento_xml.h"

#include "fiscal/core/arquivo_util.h"
#include "fiscal/core/texto_util.h"

namespace qvx {

bool DeclaraUTF8(std::string_view xml)
{
    const std::string inicio = LowerCaseAscii(xml.substr(0, 50));
    const auto encoding = inicio.find("encoding");
    return encoding != std::string::npos && inicio.find("utf-8", encoding) != std::string::npos;
}

std::string SemDeclaracaoXML(std::string_view xml)
{
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (xml.starts_with(bom))
        xml.remove_prefix(bom.size());
    const auto inicio = xml.find_first_not_of(" \t\r\n");
    // Without a declaration, or with one that is never closed, only the byte-order mark is dropped
    // and leading blanks stay.
    if (inicio == std::string_view::npos || xml.substr(inicio, 5) != "<?xml")
        return std::string(xml);
    const auto fim = xml.find("?>", inicio);
    if (fim == std::string_view::npos)
        return std::string(xml);
    // A line break after the declaration is kept.
    return std::string(xml.substr(fim + 2));
}

void GravarArquivoXML(const std::filesystem::path& arquivo, std::string_view bytes)
{
    GravarArquivo(arquivo.string(), bytes);
}

}  // namespace qvx
