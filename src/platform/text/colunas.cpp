/*
 * Fits UTF-8 text into fixed widths by decoding it to UTF-32, where sizes and cuts count code
 * points, and encoding the result. PadSpace spreads fields over one line; QuebraLinhas splits the
 * text at line feeds and hands each paragraph to quebrarParagrafo, which appends the finished
 * lines to one shared vector.
 */
#include "platform/text/colunas.h"

#include <algorithm>

#include "platform/text/utf8.h"

namespace qvx {

std::string PadSpace(std::string_view texto, int colunas, char separador)
{
    std::vector<std::u32string> campos{{}};
    for (char32_t c : utf8::decode(texto)) {
        // Goes through unsigned char because a separator above 127 would be sign-extended where
        // char is signed and match no character.
        if (c == char32_t(static_cast<unsigned char>(separador)))
            campos.emplace_back();
        else
            campos.back() += c;
    }
    std::size_t ocupado = 0;
    for (const auto& campo : campos)
        ocupado += campo.size();
    const int lacunas = int(campos.size()) - 1;
    // "abcdef|gh" in 5 columns has -3 blanks to spare, so its single gap gets 1 and the line comes
    // out 9 wide.
    const int brancos = std::max(lacunas, colunas - int(ocupado));
    std::u32string out = campos[0];
    if (lacunas == 0)
        out.append(std::size_t(std::max(0, brancos)), U' ');
    for (int i = 1; i <= lacunas; ++i) {
        // "a|b|c" in 10 columns has 7 blanks for 2 gaps: 7 / 2 is 3 and the remainder 1 goes to
        // the first gap, giving 4 and 3.
        const int aqui = brancos / lacunas + (i <= brancos % lacunas ? 1 : 0);
        out.append(std::size_t(aqui), U' ');
        out += campos[std::size_t(i)];
    }
    return utf8::encode(out);
}

namespace {

void quebrarParagrafo(const std::u32string& paragrafo, std::size_t colunas, std::vector<std::string>& linhas)
{
    std::u32string linha;
    std::size_t i = 0;
    while (i < paragrafo.size()) {
        const std::size_t inicioPalavra = paragrafo.find_first_not_of(U' ', i);
        if (inicioPalavra == std::u32string::npos)
            break;
        const std::size_t fim = std::min(paragrafo.find(U' ', inicioPalavra), paragrafo.size());
        std::u32string palavra = paragrafo.substr(inicioPalavra, fim - inicioPalavra);
        // The blanks between words stay as written; a new line starts without them.
        const std::u32string brancos = linha.empty() ? std::u32string() : paragrafo.substr(i, inicioPalavra - i);
        // With 5 columns, "ab cd ef" fills the first line exactly (2 + 1 + 2); "ef" would make it
        // 8 and starts the next.
        if (!linha.empty() && linha.size() + brancos.size() + palavra.size() > colunas) {
            linhas.push_back(utf8::encode(linha));
            linha.clear();
        } else {
            linha += brancos;
        }
        // "abcdefgh" in 3 columns gives "abc" and "def"; "gh" stays in the current line so that
        // following words can join it.
        while (palavra.size() > colunas) {
            if (!linha.empty()) {
                linhas.push_back(utf8::encode(linha));
                linha.clear();
            }
            linhas.push_back(utf8::encode(palavra.substr(0, colunas)));
            palavra.erase(0, colunas);
        }
        linha += palavra;
        i = fim;
    }
    // Also runs for an empty or all-blank paragraph, which therefore yields one empty line.
    linhas.push_back(utf8::encode(linha));
}

}  // namespace

std::vector<std::string> QuebraLinhas(std::string_view texto, int colunas)
{
    // With a width of 0 the cutting loop in quebrarParagrafo would take nothing off a word and
    // never end.
    const std::size_t largura = std::size_t(std::max(1, colunas));
    std::vector<std::string> linhas;
    const std::u32string todo = utf8::decode(texto);
    std::size_t inicio = 0;
    for (;;) {
        const std::size_t quebra = todo.find(U'\n', inicio);
        std::u32string paragrafo = todo.substr(inicio, quebra == std::u32string::npos ? quebra : quebra - inicio);
        if (!paragrafo.empty() && paragrafo.back() == U'\r')
            paragrafo.pop_back();
        quebrarParagrafo(paragrafo, largura, linhas);
        // Tested after the paragraph is laid out, so a text ending in a line feed gives a last
        // empty line.
        if (quebra == std::u32string::npos)
            break;
        inicio = quebra + 1;
    }
    return linhas;
}

}  // namespace qvx
