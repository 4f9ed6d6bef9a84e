#include "platform/brformat.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace qvx::br {
namespace {

struct Separators {
    QChar decimal;
    QChar thousands;
};

struct NumberMask {
    QString prefix;
    QString suffix;
    int minIntDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool grouping = false;
};

// Splits a mask section into the literal text around the digit placeholders and the
// placeholder counts.
NumberMask parseSection(const QString& section)
{
    NumberMask m;
    bool seenDigit = false;
    bool afterPoint = false;
    QString pendingLiteral;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int close = section.indexOf(c, i + 1);
            const int end = close < 0 ? section.size() : close;
            pendingLiteral += section.mid(i + 1, end - i - 1);
            i = end;
            continue;
        }
        const bool placeholder = c == QLatin1Char('0') || c == QLatin1Char('#');
        if (placeholder || c == QLatin1Char('.') || (c == QLatin1Char(',') && !afterPoint)) {
            if (!seenDigit) {
                m.prefix += pendingLiteral;
            }
            pendingLiteral.clear();
            seenDigit = seenDigit || placeholder;
            if (c == QLatin1Char('.')) {
                afterPoint = true;
            } else if (c == QLatin1Char(',')) {
                m.grouping = true;
            } else if (afterPoint) {
                ++m.maxDecimals;
                if (c == QLatin1Char('0'))
                    m.minDecimals = m.maxDecimals;
            } else if (c == QLatin1Char('0') || m.minIntDigits > 0) {
                ++m.minIntDigits;
            }
            continue;
        }
        pendingLiteral += c;
    }
    if (seenDigit)
        m.suffix = pendingLiteral;
    else
        m.prefix += pendingLiteral;
    return m;
}

QString applyMask(const NumberMask& m, double magnitude, bool negativeSign, Separators sep)
{
    const std::string text = roundedDecimalText(magnitude, m.maxDecimals, RoundingMode::HalfUp);
    const auto point = text.find('.');
    QString intDigits = QString::fromStdString(text.substr(0, point));
    QString decimals = point == std::string::npos ? QString() : QString::fromStdString(text.substr(point + 1));
    while (decimals.size() > m.minDecimals && decimals.endsWith(QLatin1Char('0')))
        decimals.chop(1);
    if (intDigits == QLatin1String("0") && m.minIntDigits == 0)
        intDigits.clear();
    while (intDigits.size() < m.minIntDigits)
        intDigits.prepend(QLatin1Char('0'));
    if (m.grouping) {
        for (int pos = intDigits.size() - 3; pos > 0; pos -= 3)
            intDigits.insert(pos, sep.thousands);
    }
    QString out = m.prefix + intDigits;
    if (!decimals.isEmpty())
        out += sep.decimal + decimals;
    out += m.suffix;
    if (negativeSign)
        out.prepend(QLatin1Char('-'));
    return out;
}

bool isZeroAfterRounding(double v, int decimals)
{
    const std::string t = roundedDecimalText(std::fabs(v), decimals, RoundingMode::HalfUp);
    return t.find_first_not_of("0.") == std::string::npos;
}

QString format(const QString& mask, double value, Separators sep)
{
    if (!std::isfinite(value))
        return QString();
    const QStringList sections = mask.split(QLatin1Char(';'));
    const NumberMask positive = parseSection(sections.value(0));
    if (isZeroAfterRounding(value, positive.maxDecimals)) {
        if (sections.size() > 2 && !sections[2].isEmpty())
            return applyMask(parseSection(sections[2]), 0.0, false, sep);
        return applyMask(positive, 0.0, false, sep);
    }
    if (value < 0 && sections.size() > 1 && !sections[1].isEmpty())
        return applyMask(parseSection(sections[1]), -value, false, sep);
    return applyMask(positive, std::fabs(value), value < 0, sep);
}

const QString kDayNames[] = {QStringLiteral("domingo"), QStringLiteral("segunda-feira"),
                             QStringLiteral("terça-feira"), QStringLiteral("quarta-feira"),
                             QStringLiteral("quinta-feira"), QStringLiteral("sexta-feira"),
                             QStringLiteral("sábado")};
const QString kMonthNames[] = {QStringLiteral("janeiro"), QStringLiteral("fevereiro"), QStringLiteral("março"),
                               QStringLiteral("abril"),   QStringLiteral("maio"),      QStringLiteral("junho"),
                               QStringLiteral("julho"),   QStringLiteral("agosto"),    QStringLiteral("setembro"),
                               QStringLiteral("outubro"), QStringLiteral("novembro"),  QStringLiteral("dezembro")};

QString pad(int v, int width) { return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0')); }

int runLength(const QString& s, int i)
{
    int n = 1;
    while (i + n < s.size() && s[i + n].toLower() == s[i].toLower())
        ++n;
    return n;
}

}  // namespace

QString formatFloat(const QString& mask, double value) { return format(mask, value, {QLatin1Char(','), QLatin1Char('.')}); }
QString formatFloatDot(const QString& mask, double value) { return format(mask, value, {QLatin1Char('.'), QLatin1Char(',')}); }

QString number(double value, int decimals)
{
    QString mask = QStringLiteral("#,##0");
    if (decimals > 0)
        mask += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return formatFloat(mask, value);
}

QString money(double value)
{
    const QString digits = number(std::fabs(value), 2);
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
    t.remove(QStringLiteral("R$")).remove(QLatin1Char(' '));
    if (t.isEmpty())
        return std::nullopt;
    t.remove(QLatin1Char('.'));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression shape(QStringLiteral("^[-+]?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!shape.match(t).hasMatch())
        return std::nullopt;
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
            if (lastWasHour && n <= 2) {
                out += n == 1 ? QString::number(t.minute()) : pad(t.minute(), 2);
            } else if (n == 1) out += QString::number(d.month());
            else if (n == 2) out += pad(d.month(), 2);
            else if (n == 3) out += kMonthNames[d.month() - 1].left(3);
            else out += kMonthNames[d.month() - 1];
            lastWasHour = false;
        } else if (lc == QLatin1Char('y')) {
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
            out += n >= 3 ? pad(t.msec(), 3) : QString::number(t.msec());
            lastWasHour = false;
        } else {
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
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        return std::nullopt;
    return d;
}

}  // namespace qvx::br
