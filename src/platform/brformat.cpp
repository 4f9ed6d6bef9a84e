/*
 * Writes and reads numbers and dates in Brazilian notation with separators and names fixed in the
 * code. The number functions build a mask and end in text::formatNumberMask, where formatFloat and
 * formatFloatDot differ only in the separators they pass. Date texts come from formatDateTime,
 * which walks its mask one run of equal letters at a time. The parse functions go the other way
 * and return nullopt for a text they refuse.
 */
#include "platform/brformat.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "platform/text/number_mask.h"

namespace qvx::br {
namespace {

// Sunday comes first because Qt numbers Monday 1 to Sunday 7 and the index is dayOfWeek() % 7:
// Sunday gives 0, Saturday 6.
const QString kDayNames[] = {QStringLiteral("domingo"), QStringLiteral("segunda-feira"),
                             QStringLiteral("terça-feira"), QStringLiteral("quarta-feira"),
                             QStringLiteral("quinta-feira"), QStringLiteral("sexta-feira"),
                             QStringLiteral("sábado")};
const QString kMonthNames[] = {QStringLiteral("janeiro"), QStringLiteral("fevereiro"), QStringLiteral("março"),
                               QStringLiteral("abril"),   QStringLiteral("maio"),      QStringLiteral("junho"),
                               QStringLiteral("julho"),   QStringLiteral("agosto"),    QStringLiteral("setembro"),
                               QStringLiteral("outubro"), QStringLiteral("novembro"),  QStringLiteral("dezembro")};

QString pad(int v, int width) { return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0')); }

// Counts equal letters from i, ignoring case, so "DDdd" is one run of 4. The result is at least 1,
// which keeps the loop in formatDateTime advancing.
int runLength(const QString& s, int i)
{
    int n = 1;
    while (i + n < s.size() && s[i + n].toLower() == s[i].toLower())
        ++n;
    return n;
}

}  // namespace

QString formatFloat(const QString& mask, double value)
{
    // The mask itself keeps "." for decimals and "," for grouping; the last two arguments choose
    // only what is printed.
    return QString::fromStdString(text::formatNumberMask(mask.toStdString(), value, ',', '.'));
}
QString formatFloatDot(const QString& mask, double value)
{
    return QString::fromStdString(text::formatNumberMask(mask.toStdString(), value, '.', ','));
}

QString number(double value, int decimals)
{
    // With decimals 2 the mask becomes "#,##0.00"; zero or a negative count leaves out the decimal
    // part.
    QString mask = QStringLiteral("#,##0");
    if (decimals > 0)
        mask += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return formatFloat(mask, value);
}

QString money(double value)
{
    const QString digits = number(std::fabs(value), 2);
    // The sign is decided on the rounded digits, so -0.001 gives "R$ 0,00" without a minus, while
    // -0.5 gives "-R$ 0,50".
    const bool negative = value < 0 && digits.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return (negative ? QStringLiteral("-R$ ") : QStringLiteral("R$ ")) + digits;
}

QString dotNumber(double value, int decimals)
{
    QString mask = QStringLiteral("0");
    if (decimals > 0)
        mask += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return formatFloatDot(mask, value);
}

std::optional<double> parseNumber(const QString& text)
{
    QString t = text.trimmed();
    // Removing the currency sign and the blanks lets the output of money() be read back: "-R$
    // 1.234,56" becomes "-1.234,56".
    t.remove(QStringLiteral("R$")).remove(QLatin1Char(' '));
    if (t.isEmpty())
        return std::nullopt;
    // The dot groups thousands only ("1.234.567,8"), after a first group that does not begin
    // with 0: "2.50", "1.5" or "0.500" is no number, never 250, 15 or 500. The digits are the
    // ASCII ones: a full-width "１２" is refused, never read as 0.
    static const QRegularExpression shape(
        QStringLiteral("^[-+]?([1-9][0-9]{0,2}(\\.[0-9]{3})+|[0-9]*)(,[0-9]*)?$"));
    // The pattern allows both digit parts to be empty so that ",5" passes; this separate test
    // refuses "-" or "," alone.
    const bool algumDigito =
        std::any_of(t.cbegin(), t.cend(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
    if (!algumDigito || !shape.match(t).hasMatch())
        return std::nullopt;
    // The grouping dots must go before the comma becomes the decimal point: "1.234,56" turns into
    // "1234,56", then "1234.56". In the other order the decimal point would be removed too.
    t.remove(QLatin1Char('.'));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t.toDouble();
}

QString formatDateTime(const QString& mask, const QDateTime& value)
{
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    bool lastWasHour = false;
    for (int i = 0; i < mask.size();) {
        const QChar c = mask[i];
        const QChar lc = c.toLower();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int close = mask.indexOf(c, i + 1);
            // Without a closing quote the rest of the mask is literal, and i then lands past the
            // end, which stops the loop.
            const int end = close < 0 ? mask.size() : close;
            out += mask.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        const int n = runLength(mask, i);
        if (lc == QLatin1Char('d')) {
            if (n == 1) out += QString::number(d.day());
            else if (n == 2) out += pad(d.day(), 2);
            else if (n == 3) out += kDayNames[d.dayOfWeek() % 7].left(3);
            else out += kDayNames[d.dayOfWeek() % 7];
            lastWasHour = false;
        } else if (lc == QLatin1Char('m')) {
            // In "hh:mm" the hour token makes "mm" minutes; in "dd/mm" it is the month. Three or
            // more letters are a month name even after an hour, and the flag is dropped after
            // either use.
            if (lastWasHour && n <= 2) {
                out += n == 1 ? QString::number(t.minute()) : pad(t.minute(), 2);
            } else if (n == 1) out += QString::number(d.month());
            else if (n == 2) out += pad(d.month(), 2);
            else if (n == 3) out += kMonthNames[d.month() - 1].left(3);
            else out += kMonthNames[d.month() - 1];
            lastWasHour = false;
        } else if (lc == QLatin1Char('y')) {
            // 2024 gives "24" for one or two letters and "2024" for three or more.
            out += n <= 2 ? pad(d.year() % 100, 2) : pad(d.year(), 4);
            lastWasHour = false;
        } else if (lc == QLatin1Char('h')) {
            out += n == 1 ? QString::number(t.hour()) : pad(t.hour(), 2);
            lastWasHour = true;
        } else if (lc == QLatin1Char('n')) {
            out += n == 1 ? QString::number(t.minute()) : pad(t.minute(), 2);
            lastWasHour = false;
        } else if (lc == QLatin1Char('s')) {
            out += n == 1 ? QString::number(t.second()) : pad(t.second(), 2);
            lastWasHour = false;
        } else if (lc == QLatin1Char('z')) {
            // 7 ms gives "007" for "zzz" but a bare "7" for one or two letters.
            out += n >= 3 ? pad(t.msec(), 3) : QString::number(t.msec());
            lastWasHour = false;
        } else {
            // Separators leave lastWasHour as it is, so the ":" in "hh:mm" does not turn the
            // minutes back into a month.
            out += mask.mid(i, n);
        }
        i += n;
    }
    return out;
}

QString date(const QDate& value) { return formatDateTime(QStringLiteral("dd/mm/yyyy"), QDateTime(value, QTime(0, 0))); }
QString dateTime(const QDateTime& value) { return formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), value); }

std::optional<QDate> parseDate(const QString& text)
{
    // This is Qt's own notation, where "MM" is the month and "mm" the minutes, unlike the masks of
    // formatDateTime. A date that does not exist, such as "31/02/2024", comes out invalid and is
    // refused.
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        return std::nullopt;
    return d;
}

}  // namespace qvx::br
