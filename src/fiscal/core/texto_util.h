#pragma once
// Text helpers shared by the fiscal documents (UTF-8 text): digit filters, padding,
// accent removal, ASCII letter case, trimming, the modulo-11 digit and the program folder.

#include <string>
#include <string_view>
#include <vector>

namespace qvx {

// The characters "0" to "9" of the text, in order.
std::string OnlyNumber(std::string_view texto);
// Not empty and made only of "0" to "9".
bool StrIsNumber(std::string_view texto);

// Decimal text of the number padded on the left with "0" to `largura` characters; a longer
// text keeps its leftmost characters.
std::string Poem_Zeros(long long numero, int largura);
// The same for any text and fill character (widths count characters).
std::string PadLeft(std::string_view texto, int largura, char32_t preenchimento = U' ');

// Accented letters become their plain letters; any other character outside ASCII becomes
// a blank. ASCII (line breaks included) passes unchanged.
std::string TiraAcentos(std::string_view texto);

// Without the leading and trailing blanks and control characters.
std::string Trim(std::string_view texto);
// The same part of the text, without a copy.
std::string_view TrimView(std::string_view texto);
std::string TrimRight(std::string_view texto);

// Letter case of the ASCII letters only; the codes of the fiscal layouts are ASCII.
std::string UpperCaseAscii(std::string_view texto);
std::string LowerCaseAscii(std::string_view texto);
bool SameTextAscii(std::string_view a, std::string_view b);

// Check digit of the text, as text: from the right each character takes a weight that
// starts at `pesoInicial` and rises by one up to `pesoFinal`, then starts again; a character
// that is not a digit counts as 0. The digit is 0 for a remainder of 0 or 1, else 11 - r.
std::string Modulo11(std::string_view texto, int pesoInicial = 2, int pesoFinal = 9);

// 1-based position of `sub` in `texto` at or after `inicio`, 0 when absent; an empty `sub`
// is never found.
std::size_t PosTexto(std::string_view sub, std::string_view texto, std::size_t inicio = 1);

// Digits of `texto` as an integer, or `padrao` when the text is no plain decimal integer
// (an optional sign followed by digits).
long long StrToInt64Def(std::string_view texto, long long padrao);

// The shortest decimal text that reads back as the number, with "." whatever the locale:
// 1.0 gives "1", 1.10 gives "1.1".
std::string DecimalMaisCurto(double numero);

// Every line followed by CR LF, as a mail body is built from its lines.
std::string TextoDasLinhas(const std::vector<std::string>& linhas);
// The lines of a text broken at CR LF, CR or LF; a break at the end opens no further line.
std::vector<std::string> LinhasDoTexto(std::string_view texto);
// The text without its HTML tags (the plain-text body of a mail).
std::string SemMarcacaoHtml(std::string_view html);

// The folder of the executable with a trailing "/", unless the program set another one
// (the base folder of the terminal).
std::string ApplicationPath();
void SetApplicationPath(std::string_view pasta);
// The folder with a trailing "/".
std::string PathWithDelim(std::string_view pasta);

}  // namespace qvx
