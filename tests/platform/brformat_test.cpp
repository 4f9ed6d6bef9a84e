/*
 * Checks the Brazilian text forms of numbers, money, dates and times, and the parsing of typed
 * ones, against literal expected strings. Comma forms are meant for people and dot forms for SQL
 * and XML, and both must come out the same whatever the C locale. Parsing is strict: a text that
 * does not fit the rules gives nullopt, not a guess.
 */
#include <QDateTime>
#include <clocale>
#include <gtest/gtest.h>

#include "platform/brformat.h"

namespace qvx::br {
namespace {

// A 0 in the mask forces a digit and a # drops it when not needed. Up to three sections separated
// by semicolons serve positive, negative and zero values, and the negative one brings its own
// marks: -3.2 becomes (3,20). A value that rounds to zero loses its sign, and 1.005 must give 1,01
// although its nearest double lies slightly below it.
TEST(BrazilianTexts, NumberMasks)
{
    struct Case {
        const char* mask;
        double value;
        const char* expected;
    } cases[] = {
        {"#,##0.00", 1234.5, "1.234,50"},
        {"#,##0.00", 1234567.891, "1.234.567,89"},
        {"#,##0.00", -0.004, "0,00"},
        {"#,##0.00", -1234.5, "-1.234,50"},
        {"0.###", 1.5, "1,5"},
        {"0.###", 2.0, "2"},
        {"0.000", 2.0, "2,000"},
        {"##0.00%", 12.5, "12,50%"},
        {"#.##", 0.5, ",5"},
        {"000", 7, "007"},
        {"R$ #,##0.00", 1.005, "R$ 1,01"},
        {"0.00;(0.00);zero", -3.2, "(3,20)"},
        {"0.00;(0.00);\"zero\"", 0.0, "zero"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatFloat(QString::fromUtf8(c.mask), c.value).toStdString(), c.expected) << c.mask;
}

TEST(BrazilianTexts, DotFormsForSqlAndXml)
{
    // Optional digits round at the last place, and when none is left the decimal point goes too,
    // as with 3.0.
    EXPECT_EQ(formatFloatDot(QStringLiteral("0.###"), 1.2345), QStringLiteral("1.235"));
    EXPECT_EQ(formatFloatDot(QStringLiteral("0.###"), 3.0), QStringLiteral("3"));
    EXPECT_EQ(dotNumber(12.5, 2), QStringLiteral("12.50"));
}

TEST(BrazilianTexts, MoneyAndParsing)
{
    EXPECT_EQ(money(1234.56), QStringLiteral("R$ 1.234,56"));
    EXPECT_EQ(money(-5), QStringLiteral("-R$ 5,00"));
    EXPECT_EQ(number(0.0, 3), QStringLiteral("0,000"));
    EXPECT_EQ(parseNumber(QStringLiteral("1.234,56")), 1234.56);
    EXPECT_EQ(parseNumber(QStringLiteral("R$ 10,5")), 10.5);
    EXPECT_EQ(parseNumber(QStringLiteral("12a")), std::nullopt);
    EXPECT_EQ(parseNumber(QStringLiteral("")), std::nullopt);
    // the dot groups thousands after a first group of 1 to 3 digits not beginning with 0; the
    // digits are ASCII ones
    EXPECT_EQ(parseNumber(QStringLiteral("1.000")), 1000.0);
    EXPECT_EQ(parseNumber(QStringLiteral("0,500")), 0.5);
    // In 1.5 and 2.50 the group after the dot is not three digits long, and 1234.567 starts with a
    // group of four; reading either as a decimal would contradict 1.000 being a thousand.
    for (const char* nada : {"0.500", "00.500", "0.000,5", "2.50", "1.5", "1234.567", "\xef\xbc\x91\xef\xbc\x92"})
        EXPECT_EQ(parseNumber(QString::fromUtf8(nada)), std::nullopt) << nada;
}

TEST(BrazilianTexts, DatesAndTimes)
{
    // Day, month, hour, minute and second all differ, so a swapped field shows in the text.
    const QDateTime t(QDate(2026, 12, 14), QTime(15, 9, 7, 45));
    EXPECT_EQ(date(t.date()), QStringLiteral("14/12/2026"));
    EXPECT_EQ(dateTime(t), QStringLiteral("14/12/2026 15:09:07"));
    EXPECT_EQ(formatDateTime(QStringLiteral("ddmmyyyy"), t), QStringLiteral("14122026"));
    // The mask knows no hh24: hh gives 15 and the 24 stays as plain text. The mm that follows an
    // hour is the minutes, 09, whereas in ddmmyyyy it is the month.
    EXPECT_EQ(formatDateTime(QStringLiteral("dd/mm/yyyy hh24:mm:ss"), t), QStringLiteral("14/12/2026 1524:09:07"));
    EXPECT_EQ(formatDateTime(QStringLiteral("dddd, d 'de' mmmm"), t), QStringLiteral("segunda-feira, 14 de dezembro"));
    EXPECT_EQ(formatDateTime(QStringLiteral("hh:nn:ss.zzz"), t), QStringLiteral("15:09:07.045"));
    EXPECT_EQ(parseDate(QStringLiteral("31/01/2027")), QDate(2027, 1, 31));
    EXPECT_EQ(parseDate(QStringLiteral("31/02/2027")), std::nullopt);
}

TEST(BrazilianTexts, IndependentOfTheMachineLocale)
{
    // A locale with comma decimals must not change the texts, nor the dot forms.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied because the next setlocale call may overwrite the string it returned.
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "pt_BR.UTF-8"))
        std::setlocale(LC_ALL, "C.UTF-8");
    EXPECT_EQ(formatFloat(QStringLiteral("#,##0.00"), 1234.5), QStringLiteral("1.234,50"));
    EXPECT_EQ(dotNumber(1234.5, 2), QStringLiteral("1234.50"));
    // The checks above are EXPECT, which do not leave the test, so the process locale is restored
    // even when one fails.
    std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
}  // namespace qvx::br
