/*
 * Text helpers for digits, padding, trimming, letter case, check digits, numbers, lines and paths,
 * plus the application's folder. Most are pure functions from a view to a new string. Letter case
 * and digit tests work on ASCII bytes and leave other UTF-8 bytes alone, while padding and accent
 * removal decode to code points first. The application folder is the one shared state, guarded by
 * its mutex and worked out at first use unless it was set before.
 */
#include "fiscal/core/texto_util.h"

#include <charconv>
#include <filesystem>
#include <mutex>
#include <optional>

#include "platform/text/utf8.h"

namespace qvx {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
// The cast matters: as a signed char, the bytes of accented UTF-8 letters would be negative and
// pass for blanks.
bool isBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Plain letter of an accented Latin letter, or 0 when it is none.
char plainLetter(char32_t cp)
{
    switch (cp) {
    case U'À': case U'Á': case U'Â': case U'Ã': case U'Ä': case U'Å': return 'A';
    case U'à': case U'á': case U'â': case U'ã': case U'ä': case U'å': return 'a';
    case U'Ç': return 'C';
    case U'ç': return 'c';
    case U'Ð': return 'D';
    case U'ð': return 'd';
    case U'È': case U'É': case U'Ê': case U'Ë': return 'E';
    case U'è': case U'é': case U'ê': case U'ë': return 'e';
    case U'Ì': case U'Í': case U'Î': case U'Ï': return 'I';
    case U'ì': case U'í': case U'î': case U'ï': return 'i';
    case U'Ñ': return 'N';
    case U'ñ': return 'n';
    case U'Ò': case U'Ó': case U'Ô': case U'Õ': case U'Ö': case U'Ø': return 'O';
    case U'ò': case U'ó': case U'ô': case U'õ': case U'ö': case U'ø': return 'o';
    case U'Ù': case U'Ú': case U'Û': case U'Ü': return 'U';
    case U'ù': case U'ú': case U'û': case U'ü': return 'u';
    case U'Ý': case U'Ÿ': return 'Y';
    case U'ý': case U'ÿ': return 'y';
    case U'Š': return 'S';
    case U'š': return 's';
    case U'Ž': return 'Z';
    case U'ž': return 'z';
    default: return 0;
    }
}

struct ApplicationFolder {
    std::mutex mutex;
    std::optional<std::string> folder;
};

// Built at first use, so it is ready even when called while other static objects are being
// initialised.
ApplicationFolder& applicationFolder()
{
    static ApplicationFolder f;
    return f;
}

std::string executableFolder()
{
    std::error_code ec;
    const auto exe = std::filesystem::canonical("/proc/self/exe", ec);
    // Where the link cannot be resolved the current directory stands in, read with the same error
    // code so that a failure there does not throw either.
    if (ec)
        return std::filesystem::current_path(ec).string();
    return exe.parent_path().string();
}

}  // namespace

std::string OnlyNumber(std::string_view texto)
{
    std::string out;
    for (char c : texto)
        if (isDigit(c))
            out.push_back(c);
    return out;
}

bool StrIsNumber(std::string_view texto)
{
    if (texto.empty())
        return false;
    for (char c : texto)
        if (!isDigit(c))
            return false;
    return true;
}

std::string Poem_Zeros(long long numero, int largura) { return PadLeft(std::to_string(numero), largura, U'0'); }

std::string PadLeft(std::string_view texto, int largura, char32_t preenchimento)
{
    // Width is counted in code points, not bytes, so an accented letter takes one place.
    std::u32string cps = utf8::decode(texto);
    const auto width = static_cast<std::size_t>(largura < 0 ? 0 : largura);
    // A text that is too long keeps its beginning and loses its end: 1234 in width 3 gives "123",
    // while 7 gives "007". A negative width counts as 0 and gives an empty text.
    if (cps.size() >= width)
        cps.resize(width);
    else
        cps.insert(cps.begin(), width - cps.size(), preenchimento);
    return utf8::encode(cps);
}

std::string TiraAcentos(std::string_view texto)
{
    std::string out;
    out.reserve(texto.size());
    for (char32_t cp : utf8::decode(texto)) {
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (const char plain = plainLetter(cp)) {
            out.push_back(plain);
        } else {
            // Anything outside the table becomes one blank, so the result has exactly one byte per
            // code point: "São" gives "Sao" and "5€" gives "5 ".
            out.push_back(' ');
        }
    }
    return out;
}

std::string Trim(std::string_view texto) { return std::string(TrimView(texto)); }

std::string_view TrimView(std::string_view texto)
{
    std::size_t begin = 0;
    std::size_t end = texto.size();
    while (begin < end && isBlankOrControl(texto[begin]))
        ++begin;
    while (end > begin && isBlankOrControl(texto[end - 1]))
        --end;
    return texto.substr(begin, end - begin);
}

std::string TrimRight(std::string_view texto)
{
    std::size_t end = texto.size();
    while (end > 0 && isBlankOrControl(texto[end - 1]))
        --end;
    return std::string(texto.substr(0, end));
}

std::string UpperCaseAscii(std::string_view texto)
{
    std::string out(texto);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string LowerCaseAscii(std::string_view texto)
{
    std::string out(texto);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool SameTextAscii(std::string_view a, std::string_view b)
{
    // The size test settles most unequal pairs without building the two upper-cased copies; ASCII
    // case changes never alter the length.
    return a.size() == b.size() && UpperCaseAscii(a) == UpperCaseAscii(b);
}

// Weights run from the last character to the first, from pesoInicial up to pesoFinal and round
// again. "1234" with weights 2 to 9 gives 4*2 + 3*3 + 2*4 + 1*5 = 30; 30 % 11 is 8, and the digit
// is 11 - 8 = 3.
std::string Modulo11(std::string_view texto, int pesoInicial, int pesoFinal)
{
    long long soma = 0;
    int peso = pesoInicial;
    for (auto it = texto.rbegin(); it != texto.rend(); ++it) {
        // A character that is no digit adds nothing but still uses up its weight, so the others
        // keep their positions.
        const int digito = isDigit(*it) ? *it - '0' : 0;
        soma += static_cast<long long>(digito) * peso;
        peso = peso >= pesoFinal ? pesoInicial : peso + 1;
    }
    const long long resto = soma % 11;
    // Remainders 0 and 1 would give 11 and 10, which are not single digits; both become "0".
    return resto < 2 ? std::string("0") : std::to_string(11 - resto);
}

// Positions start at 1 and 0 means not found: "b" in "abcb" from position 3 gives 4. An empty sub
// or a start outside the text also gives 0.
std::size_t PosTexto(std::string_view sub, std::string_view texto, std::size_t inicio)
{
    if (sub.empty() || inicio == 0 || inicio > texto.size())
        return 0;
    const auto at = texto.find(sub, inicio - 1);
    return at == std::string_view::npos ? 0 : at + 1;
}

long long StrToInt64Def(std::string_view texto, long long padrao)
{
    // std::from_chars accepts a leading minus but no plus, so the plus is removed first.
    if (!texto.empty() && texto.front() == '+')
        texto.remove_prefix(1);
    if (texto.empty() || (texto.front() == '-' && texto.size() == 1))
        return padrao;
    long long value = 0;
    const auto [end, ec] = std::from_chars(texto.data(), texto.data() + texto.size(), value);
    // The number must fill the whole text and fit 64 bits: "12a", " 12" and an overflowing value
    // all give padrao.
    if (ec != std::errc() || end != texto.data() + texto.size())
        return padrao;
    return value;
}

std::string DecimalMaisCurto(double numero)
{
    char texto[64];
    // Without a format or precision, to_chars writes the fewest digits that read back as the same
    // double, with a point whatever the locale; very large or small values may come in exponent
    // form.
    const auto [fim, erro] = std::to_chars(texto, texto + sizeof texto, numero);
    return erro == std::errc() ? std::string(texto, fim) : std::string("0");
}

std::string ApplicationPath()
{
    auto& f = applicationFolder();
    std::lock_guard lock(f.mutex);
    // Worked out under the lock and kept, so a later change of the current directory does not move
    // the folder; SetApplicationPath replaces it at any time.
    if (!f.folder)
        f.folder = PathWithDelim(executableFolder());
    return *f.folder;
}

void SetApplicationPath(std::string_view pasta)
{
    auto& f = applicationFolder();
    std::lock_guard lock(f.mutex);
    f.folder = PathWithDelim(pasta);
}

std::string TextoDasLinhas(const std::vector<std::string>& linhas)
{
    std::string texto;
    // The last line gets its break too; an empty list gives an empty text.
    for (const auto& linha : linhas)
        texto += linha + "\r\n";
    return texto;
}

// Accepts CRLF, a lone CR and a lone LF in the same text: "a\r\nb\n\nc" gives "a", "b", "" and
// "c". A break at the very end adds no empty line, so the result of TextoDasLinhas splits back
// into the same lines if none holds a break itself.
std::vector<std::string> LinhasDoTexto(std::string_view texto)
{
    std::vector<std::string> resultado;
    std::size_t inicio = 0;
    while (inicio < texto.size()) {
        const std::size_t fim = texto.find_first_of("\r\n", inicio);
        if (fim == std::string_view::npos) {
            resultado.emplace_back(texto.substr(inicio));
            break;
        }
        resultado.emplace_back(texto.substr(inicio, fim - inicio));
        // CR followed by LF is skipped as one break; taken singly they would give an extra empty
        // line.
        inicio = fim + (texto[fim] == '\r' && fim + 1 < texto.size() && texto[fim + 1] == '\n' ? 2 : 1);
    }
    return resultado;
}

std::string SemMarcacaoHtml(std::string_view html)
{
    std::string texto;
    bool dentroDeTag = false;
    for (char c : html) {
        if (c == '<')
            dentroDeTag = true;
        else if (c == '>' && dentroDeTag)
            dentroDeTag = false;
        else if (!dentroDeTag)
            texto += c;
    }
    return texto;
}

std::string PathWithDelim(std::string_view pasta)
{
    std::string out(pasta);
    // An empty folder becomes "/", the root, not the current directory.
    if (out.empty() || out.back() != '/')
        out.push_back('/');
    return out;
}

}  // namespace qvx
