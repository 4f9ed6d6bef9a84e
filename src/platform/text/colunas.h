#pragma once
// Texts laid out in the fixed columns of a receipt line, on UTF-8 strings: columns count
// characters (code points), not bytes. Tags of the receipt language count as characters too.

#include <string>
#include <string_view>
#include <vector>

namespace qvx {

// The fields between the separators, which disappear, spread with blanks to exactly
// `colunas` characters; the first gaps take one blank more while the blanks do not divide
// evenly, and a single field is padded on its right. Fields wider than the line keep one
// blank per gap, so nothing of them is lost.
std::string PadSpace(std::string_view texto, int colunas, char separador = '|');

// The text broken into lines of at most `colunas` characters at blanks; a word longer than
// the line is cut at the line's width. Line breaks of the text (LF or CR LF) are kept, the
// blanks where a line is broken are dropped. An empty text gives one empty line.
std::vector<std::string> QuebraLinhas(std::string_view texto, int colunas);

}  // namespace qvx
