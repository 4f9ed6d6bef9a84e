#pragma once
// Brazilian number and date texts, independent of the machine's locale: comma decimals,
// dot thousands, "R$ 1.234,56", "dd/mm/yyyy". XML and SQL texts use the Dot variants.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

#include "platform/rounding.h"

namespace qvx::br {

// Number masks in the customary notation: "0" a forced digit, "#" an optional digit,
// "." the decimal point, "," anywhere in the integer part turns on thousands grouping,
// text in quotes and any other character is copied, and up to three sections separated
// by ";" give the positive, negative and zero forms ("#,##0.00", "##0.00%", "0.###").
// Values are rounded half away from zero on their decimal value.
QString formatFloat(const QString& mask, double value);
// The same mask with "." as decimal separator and "," for thousands, for SQL and XML texts.
QString formatFloatDot(const QString& mask, double value);

// "1.234,56" with the given decimals.
QString number(double value, int decimals = 2);
// "R$ 1.234,56"; negatives as "-R$ 1.234,56".
QString money(double value);
// Fixed decimals with a point and no grouping ("12.50"), for SQL and XML texts.
QString dotNumber(double value, int decimals);

// Reads "1.234,56", "1234,56" or "1234"; nothing when the text is not a number, a dot that
// does not group thousands ("2.50", "1.5", "0.500": no thousands group begins with 0) and
// digits other than the ASCII ones included.
std::optional<double> parseNumber(const QString& text);

// Date-time masks in the customary notation: d dd ddd dddd, m mm mmm mmmm, yy yyyy,
// h hh, n nn, s ss, z zzz, quoted literals; "m"/"mm" right after an hour token (other
// text between them included) means minutes. Names of days and months are Portuguese.
QString formatDateTime(const QString& mask, const QDateTime& value);
QString date(const QDate& value);                 // dd/mm/yyyy
QString dateTime(const QDateTime& value);         // dd/mm/yyyy hh:nn:ss
std::optional<QDate> parseDate(const QString& text);  // dd/mm/yyyy

}  // namespace qvx::br
