/*
 * Converts single packet values between QVariant and attribute text, and field types to and from
 * their names. valueText and valueFromText switch on the same FieldType, so a change to how one
 * writes a type must be matched in the other. Dates go out through packetDateTimeText and come
 * back through parseDateTime, which share one layout. Text that does not fit its type gives
 * nullopt, so the caller decides what happens then.
 */
#include "shell/settings/packet_values.h"

#include <QRegularExpression>
#include <cmath>

#include "platform/rounding.h"

namespace qvx::settings {

QString packetDateTimeText(const QDateTime& value)
{
    const QDate d = value.date();
    const QTime t = value.time();
    // 5 March 2024, 14:07:09.045 becomes 20240305T14:07:09045. The zero padding matters because
    // parseDateTime takes fixed digit counts.
    return QString::asprintf("%04d%02d%02dT%02d:%02d:%02d%03d", d.year(), d.month(), d.day(), t.hour(), t.minute(),
                             t.second(), t.msec());
}

namespace detail {
namespace {

std::optional<QDateTime> parseDateTime(const QString& text)
{
    // The seconds and milliseconds stand together as five digits; a bare date is midnight.
    static const QRegularExpression pattern(QStringLiteral(R"(^(\d{4})(\d{2})(\d{2})(?:T(\d{2}):(\d{2}):(\d{2})(\d{3})?)?$)"));
    const auto m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Group 4 is empty when the whole time part is absent. The milliseconds are optional on their
    // own, so 20240305T14:07:09 is read with 0 ms.
    const QTime time = m.capturedLength(4) == 0
                           ? QTime(0, 0)
                           : QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(),
                                   m.capturedLength(7) ? m.captured(7).toInt() : 0);
    // The pattern only counts digits, so 20240230 or an hour of 25 matches it and is refused here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

}  // namespace

QString fieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::String: return QStringLiteral("string");
    case FieldType::Float: return QStringLiteral("r8");
    case FieldType::Boolean: return QStringLiteral("boolean");
    case FieldType::DateTime: return QStringLiteral("dateTime");
    }
    return {};
}

std::optional<FieldType> fieldTypeFromName(const QString& name)
{
    // Searches through fieldTypeName, so the names stand in one place; a new FieldType must be
    // added to this list too.
    for (FieldType t : {FieldType::String, FieldType::Float, FieldType::Boolean, FieldType::DateTime})
        if (fieldTypeName(t) == name)
            return t;
    return std::nullopt;
}

QString valueText(FieldType type, const QVariant& value)
{
    switch (type) {
    case FieldType::String: return value.toString();
    case FieldType::Float: return QString::fromStdString(shortestDecimal(value.toDouble()));
    case FieldType::Boolean: return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case FieldType::DateTime: return packetDateTimeText(value.toDateTime());
    }
    return {};
}

std::optional<QVariant> valueFromText(FieldType type, const QString& text)
{
    switch (type) {
    case FieldType::String: return QVariant(text);
    case FieldType::Float: {
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);  // always with a point, whatever the locale
        if (!ok || !std::isfinite(v))
            return std::nullopt;
        return QVariant(v);
    }
    case FieldType::Boolean:
        if (text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
            return QVariant(true);
        if (text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
            return QVariant(false);
        return std::nullopt;
    case FieldType::DateTime:
        if (auto dt = parseDateTime(text))
            return QVariant(*dt);
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace detail
}  // namespace qvx::settings
