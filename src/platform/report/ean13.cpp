/*
 * Checks an EAN-13 code and turns it into bar and space widths. The digits are validated and
 * completed first, then written as a string of 0 and 1 modules, and finally equal neighbours are
 * merged into runs.
 */
#include "platform/report/ean13.h"

#include "platform/report/report_error.h"

namespace qvx::report {
namespace {

// Left-hand odd parity (set A) codes; set C is their complement and set B the reverse of C.
constexpr const char* kSetA[] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                 "0110001", "0101111", "0111011", "0110111", "0001011"};
// Which left-hand digits use set B, by the first digit.
constexpr const char* kParity[] = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                   "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};

// Any set but A and B gives C. For digit 0, A is 0001101, C is 1110010 and B is 0100111.
QString digitCode(int digit, char set)
{
    QString code = QString::fromLatin1(kSetA[digit]);
    if (set == 'A')
        return code;
    for (QChar& c : code)
        c = c == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    if (set == 'B')
        std::reverse(code.begin(), code.end());
    return code;
}

bool allDigits(const QString& text)
{
    // True for empty text too, so the caller's length test is what rejects that.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

}  // namespace

QString ean13Digits(const QString& code)
{
    const QString trimmed = code.trimmed();
    if (!allDigits(trimmed) || (trimmed.size() != 12 && trimmed.size() != 13))
        throw ReportError(QStringLiteral("Código EAN-13 inválido: \"%1\" (informe 12 ou 13 dígitos).").arg(code));
    const int check = ean13CheckDigit(trimmed);
    if (trimmed.size() == 13 && trimmed[12].digitValue() != check)
        throw ReportError(QStringLiteral("Código EAN-13 inválido: \"%1\" (o dígito verificador deveria ser %2).")
                              .arg(code)
                              .arg(check));
    // 123456789012 becomes 1234567890128.
    return trimmed.left(12) + QString::number(check);
}

BarPattern ean13(const QString& code)
{
    const QString digits = ean13Digits(code);
    // The first digit gets no bars of its own; it shows only in the choice of sets. A leading 7
    // gives ABABAB for the next six digits.
    const char* parity = kParity[digits[0].digitValue()];
    QString modules = QStringLiteral("101");
    for (int i = 1; i <= 6; ++i)
        modules += digitCode(digits[i].digitValue(), parity[i - 1]);
    modules += QStringLiteral("01010");
    for (int i = 7; i <= 12; ++i)
        modules += digitCode(digits[i].digitValue(), 'C');
    modules += QStringLiteral("101");

    BarPattern pattern;
    // 3 + 42 + 5 + 42 + 3 modules, 95 in all.
    pattern.modules = int(modules.size());
    for (int i = 0; i < modules.size();) {
        int run = 1;
        while (i + run < modules.size() && modules[i + run] == modules[i])
            ++run;
        // Widths alternate bar and space, starting with a bar: 0001101 contributes 3, 2, 1, 1.
        pattern.widths.push_back(run);
        i += run;
    }
    return pattern;
}

}  // namespace qvx::report
