/*
 * Finds a municipality's name or code by scanning its state's text file. Each call builds the
 * path, reads the whole file and decodes it to UTF-8 lines before the search, and nothing is kept
 * between calls. The first matching line decides the answer. A missing file and a missing line
 * give the same result, so callers cannot tell them apart.
 */
#include "fiscal/core/municipios_ibge.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "fiscal/core/estados.h"
#include "fiscal/core/component/qvx_dfe_exception.h"
#include "fiscal/core/texto_util.h"
#include "platform/text/utf8.h"
#include "platform/text/win1252.h"

namespace qvx {
namespace {

std::filesystem::path arquivoDoEstado(std::string_view uf, std::string_view pasta)
{
    const std::string base = pasta.empty() ? ApplicationPath() + "MunIBGE" : std::string(pasta);
    // An abbreviation without a code yields 0 and so the name "MunIBGE-UF0.txt"; when no such file
    // exists, the lookup ends as not found.
    return std::filesystem::path(PathWithDelim(base)) / ("MunIBGE-UF" + std::to_string(UFparaCodigo(uf)) + ".txt");
}

std::string utf16ToUtf8(std::string_view bytes, bool bigEndian)
{
    std::u32string cps;
    // Takes two bytes at a time; an odd byte at the end is left out.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
        const char32_t unit = bigEndian ? (b0 << 8 | b1) : (b1 << 8 | b0);
        // Characters above U+FFFF come as two units: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600. The extra step of 2 passes the second unit. A high unit without a low
        // one after it is kept by itself.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
            const auto c0 = static_cast<unsigned char>(bytes[i + 2]);
            const auto c1 = static_cast<unsigned char>(bytes[i + 3]);
            const char32_t low = bigEndian ? (c0 << 8 | c1) : (c1 << 8 | c0);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                cps.push_back(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        cps.push_back(unit);
    }
    return utf8::encode(cps);
}

// The file's lines as UTF-8; nothing when the file does not exist.
std::optional<std::vector<std::string>> lerLinhas(const std::filesystem::path& arquivo)
{
    // Binary mode keeps the byte-order mark and line ends unaltered for the tests below.
    std::ifstream in(arquivo, std::ios::binary);
    if (!in)
        return std::nullopt;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string texto;
    // compare takes what is there when the file is shorter than the mark, so an empty file passes
    // through to the last branch and gives no lines.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        texto = bytes.substr(3);
    else if (bytes.compare(0, 2, "\xFF\xFE") == 0)
        texto = utf16ToUtf8(std::string_view(bytes).substr(2), false);
    else if (bytes.compare(0, 2, "\xFE\xFF") == 0)
        texto = utf16ToUtf8(std::string_view(bytes).substr(2), true);
    else
        texto = win1252::toUtf8(bytes);

    std::vector<std::string> linhas;
    std::string linha;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const char c = texto[i];
        if (c == '\r' || c == '\n') {
            linhas.push_back(linha);
            linha.clear();
            // CR LF counts as one break; otherwise each pair would add an empty line.
            if (c == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n')
                ++i;
        } else {
            linha.push_back(c);
        }
    }
    // Keeps a last line that has no line break; a file ending in a break gains no extra empty
    // line.
    if (!linha.empty())
        linhas.push_back(linha);
    return linhas;
}

std::string normalizado(std::string_view texto) { return UpperCaseAscii(TiraAcentos(texto)); }

}  // namespace

std::string ObterNomeMunicipio(std::string_view AxUF, int AcMun, std::string_view APathArqMun)
{
    const auto linhas = lerLinhas(arquivoDoEstado(AxUF, APathArqMun));
    if (!linhas)
        return {};
    const std::string codigo = std::to_string(AcMun);
    for (const std::string& linha : *linhas) {
        const std::size_t at = linha.find(codigo);
        // Joins what stands before and after the code: "3550308 São Paulo" leaves " São Paulo",
        // which is then trimmed.
        if (at != std::string::npos)
            return Trim(linha.substr(0, at) + linha.substr(at + codigo.size()));
    }
    return {};
}

int ObterCodigoMunicipio(std::string_view AxMun, std::string_view AxUF, std::string_view APathArqMun)
{
    const auto linhas = lerLinhas(arquivoDoEstado(AxUF, APathArqMun));
    // The wanted name and each line go through the same normalisation, so "São Paulo" and "SAO
    // PAULO" compare equal.
    const std::string procurado = normalizado(AxMun);
    if (!linhas || procurado.empty())
        return 0;
    for (const std::string& linha : *linhas) {
        const std::string texto = normalizado(linha);
        // Only the beginning of the name is compared, so a partial name takes the first line that
        // starts with it; the order of the file decides between several.
        if (texto.find(procurado) != 8)  // the first occurrence must start at character 9
            continue;
        const std::string codigo = Trim(texto.substr(0, 7));
        // Checked before the conversion, whose default of 0 would look like "not found". Lines
        // that do not match the name are not checked.
        if (!StrIsNumber(codigo))
            throw EQvxDFeException("Código de município inválido no arquivo de municípios: \"" + codigo + "\"");
        return static_cast<int>(StrToInt64Def(codigo, 0));
    }
    return 0;
}

}  // namespace qvx
