/*
 * Encodes text as Code 128 in two stages: symbol values with their check symbol, then bar and
 * space widths. The text is validated first, so the encoding loop can turn characters into table
 * indices without further checks. That loop carries the current set and a position, and switches
 * set only where a run of digits makes it worthwhile.
 */
#include "platform/report/code128.h"

#include "platform/report/report_error.h"

namespace qvx::report {
namespace {

// Bar and space widths of each symbol value; 106 is the stop symbol.
constexpr const char* kPatterns[] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112",
};

// Symbol values that also index kPatterns. Their meaning depends on the set in force: 99 switches
// to set C from set B, but within set C it is the digit pair 99.
constexpr int kCodeC = 99;
constexpr int kCodeB = 100;
constexpr int kStartB = 104;
constexpr int kStartC = 105;
constexpr int kStop = 106;

int digitRun(const QString& text, int from)
{
    int end = from;
    // isDigit() also accepts digits of other scripts, so the ASCII limit is needed as well.
    while (end < text.size() && text[end].isDigit() && text[end].unicode() < 128)
        ++end;
    return end - from;
}

// Set C pays off for four digits at the end of the text and six in the middle.
bool worthSetC(int run, bool reachesEnd) { return reachesEnd ? run >= 4 : run >= 6; }

}  // namespace

std::vector<int> code128Symbols(const QString& text)
{
    if (text.isEmpty())
        throw ReportError(QStringLiteral("O código de barras Code 128 está vazio."));
    for (const QChar c : text) {
        // Keeps the set B value, the character code less 32, between 0 and 94. A control character
        // is named by its code, so a tab appears as U+0009.
        if (c.unicode() < 32 || c.unicode() > 126)
            throw ReportError(QStringLiteral("O código de barras Code 128 não aceita o caractere \"%1\" (em \"%2\").")
                                  .arg(c.unicode() < 32 ? QStringLiteral("U+%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'))
                                                        : QString(c),
                                       text));
    }
    const int n = int(text.size());
    std::vector<int> symbols;
    bool setC = false;
    int i = 0;
    const int leading = digitRun(text, 0);
    // A text made only of an even number of digits starts in set C however short it is, since "12"
    // then takes one data symbol instead of two.
    if ((leading == n && n % 2 == 0) || worthSetC(leading, leading == n)) {
        symbols.push_back(kStartC);
        setC = true;
    } else {
        symbols.push_back(kStartB);
    }
    while (i < n) {
        if (setC) {
            // A lone digit or a non-digit goes back to set B without being consumed. The run there
            // is then below 2, too short to switch again, so the next pass consumes a character
            // and the loop always advances.
            if (digitRun(text, i) >= 2) {
                symbols.push_back(text.mid(i, 2).toInt());
                i += 2;
            } else {
                symbols.push_back(kCodeB);
                setC = false;
            }
            continue;
        }
        const int run = digitRun(text, i);
        if (worthSetC(run, i + run == n)) {
            // An odd run gives its first digit to set B so that the rest pairs up: "A12345"
            // becomes A, 1, switch to C, 23, 45, with no return to set B at the end.
            if (run % 2 == 1) {
                symbols.push_back(text[i].unicode() - 32);
                ++i;
            }
            symbols.push_back(kCodeC);
            setC = true;
            continue;
        }
        symbols.push_back(text[i].unicode() - 32);
        ++i;
    }
    // The start symbol has weight 1, and so does the first symbol after it. "12345" gives 105, 12,
    // 34, 100, 21, whose sum is 105 + 12 + 68 + 300 + 84 = 569, and 569 mod 103 is 54.
    int sum = symbols.front();
    for (size_t k = 1; k < symbols.size(); ++k)
        sum += int(k) * symbols[k];
    symbols.push_back(sum % 103);
    return symbols;
}

BarPattern code128(const QString& text)
{
    std::vector<int> symbols = code128Symbols(text);
    symbols.push_back(kStop);
    BarPattern pattern;
    for (const int symbol : symbols) {
        // Runs to the terminator because the stop pattern has seven widths and the others six. Six
        // is even, so each symbol begins with a bar and the alternation holds across symbols.
        for (const char* w = kPatterns[symbol]; *w; ++w) {
            pattern.widths.push_back(*w - '0');
            pattern.modules += *w - '0';
        }
    }
    return pattern;
}

}  // namespace qvx::report
