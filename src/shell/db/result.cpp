/*
 * Wraps a libpq result so that callers read rows, names and typed values without calling libpq
 * themselves. Row and column counts, names and cells come straight from the shared pg_result, and
 * value() picks a conversion by the column's type OID. A Result without a pg_result behaves as an
 * empty one: zero rows and columns, and each cell null.
 */
#include "shell/db/result.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cstdlib>
#include <libpq-fe.h>

namespace qvx::db {
namespace {

// Type OIDs of the built-in types the program reads.
enum : Oid {
    kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26,
    kFloat4 = 700, kFloat8 = 701, kNumeric = 1700,
    kDate = 1082, kTime = 1083, kTimestamp = 1114, kTimestampTz = 1184
};

// The offset is cut off, not applied, so the clock digits are kept as they arrive and read as
// local time. Text in another form, such as "infinity", gives an invalid QDateTime.
QDateTime parseTimestamp(const char* s)
{
    // "2026-12-15 18:20:34[.123456][+03]"
    QString text = QString::fromLatin1(s);
    // The seconds end at index 18, so searching from 19 cannot take a hyphen of the date for an
    // offset.
    const int tz = text.indexOf(QRegularExpression(QStringLiteral("[+-]\\d\\d(:?\\d\\d)?$")), 19);
    if (tz > 0)
        text.truncate(tz);
    // Keeps three decimals, as QDateTime holds milliseconds: "18:20:34.123456" becomes
    // "18:20:34.123".
    const int dot = text.indexOf(QLatin1Char('.'));
    if (dot > 0)
        text = text.left(std::min<int>(text.size(), dot + 4));
    QDateTime dt = QDateTime::fromString(text, dot > 0 ? QStringLiteral("yyyy-MM-dd HH:mm:ss.z")
                                                        : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return dt;
}

}  // namespace

// Takes ownership: the last copy to go calls PQclear, so the caller must not.
Result::Result(pg_result* raw) : raw_(raw, PQclear) {}

int Result::rowCount() const { return raw_ ? PQntuples(raw_.get()) : 0; }
int Result::columnCount() const { return raw_ ? PQnfields(raw_.get()) : 0; }

QString Result::columnName(int column) const
{
    return raw_ ? QString::fromUtf8(PQfname(raw_.get(), column)) : QString();
}

int Result::columnIndex(const QString& name) const
{
    const int n = columnCount();
    // With duplicate names, as a join can give, the first column wins.
    for (int i = 0; i < n; ++i)
        if (QString::fromUtf8(PQfname(raw_.get(), i)).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

unsigned Result::columnType(int column) const { return raw_ ? PQftype(raw_.get(), column) : 0; }

// Covers the missing result too, which lets text() and value() use raw_ unchecked after this test.
bool Result::isNull(int row, int column) const { return !raw_ || PQgetisnull(raw_.get(), row, column); }

QString Result::text(int row, int column) const
{
    if (isNull(row, column))
        return {};
    return QString::fromUtf8(PQgetvalue(raw_.get(), row, column), PQgetlength(raw_.get(), row, column));
}

QVariant Result::value(int row, int column) const
{
    if (isNull(row, column))
        return {};
    const char* s = PQgetvalue(raw_.get(), row, column);
    switch (PQftype(raw_.get(), column)) {
    case kBool: return QVariant(s[0] == 't');
    case kInt2:
    case kInt4: return QVariant(int(std::strtol(s, nullptr, 10)));
    // An OID is unsigned 32-bit and can exceed int, so it shares the 64-bit case.
    case kInt8:
    case kOid: return QVariant(qlonglong(std::strtoll(s, nullptr, 10)));
    case kFloat4:
    case kFloat8:
    case kNumeric: return QVariant(QByteArray(s).toDouble());
    case kDate: return QVariant(QDate::fromString(QString::fromLatin1(s), QStringLiteral("yyyy-MM-dd")));
    // The first eight characters are "HH:mm:ss"; a fraction is dropped.
    case kTime: return QVariant(QTime::fromString(QString::fromLatin1(s).left(8), QStringLiteral("HH:mm:ss")));
    case kTimestamp:
    case kTimestampTz: return QVariant(parseTimestamp(s));
    case kBytea: {
        size_t len = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(s), &len);
        QByteArray data(reinterpret_cast<const char*>(bytes), int(len));
        // libpq allocated this buffer, so it goes back through PQfreemem, after QByteArray has
        // made its own copy.
        PQfreemem(bytes);
        return QVariant(data);
    }
    default: return QVariant(text(row, column));
    }
}

int Result::rowsAffected() const
{
    if (!raw_)
        return 0;
    // libpq gives the count as text, empty for commands such as CREATE TABLE, which therefore
    // yield 0.
    const char* n = PQcmdTuples(raw_.get());
    return n && *n ? std::atoi(n) : 0;
}

}  // namespace qvx::db
