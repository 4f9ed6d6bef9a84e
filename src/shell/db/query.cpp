/*
 * Runs a statement through its connection and reads the rows through a cursor. open() stores the
 * Result and puts the cursor on row 0; a Field then reads one cell of that Result on demand and
 * converts it. A Field points into the Query's own Result and keeps the row it was made with, so
 * it does not follow next() and must not outlive the Query.
 */
#include "shell/db/query.h"

#include "shell/db/db_error.h"

namespace qvx::db {

QString Field::name() const { return result_->columnName(column_); }

bool Field::isNull() const
{
    // A row past the end counts as null, so at eof() the typed readers give empty, zero or false.
    return row_ >= result_->rowCount() || result_->isNull(row_, column_);
}

QVariant Field::value() const { return isNull() ? QVariant() : result_->value(row_, column_); }
QString Field::asString() const { return isNull() ? QString() : result_->text(row_, column_); }
int Field::asInteger() const { return isNull() ? 0 : value().toInt(); }
qlonglong Field::asLargeInt() const { return isNull() ? 0 : value().toLongLong(); }
double Field::asFloat() const { return isNull() ? 0.0 : value().toDouble(); }

bool Field::asBoolean() const
{
    if (isNull())
        return false;
    const QVariant v = value();
    // Text is true for S, T, TRUE or 1, ignoring case and outer blanks; other text is false.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toUpper();
        return s == QLatin1String("S") || s == QLatin1String("T") || s == QLatin1String("TRUE") || s == QLatin1String("1");
    }
    return v.toBool();
}

QDateTime Field::asDateTime() const
{
    if (isNull())
        return {};
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    // A bare time needs a date to form a QDateTime, so asDate() on it returns this fixed day.
    if (v.typeId() == QMetaType::QTime)
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    return v.toDateTime();
}

QDate Field::asDate() const { return asDateTime().date(); }

void Query::setSql(const QString& sql)
{
    close();
    sql_ = sql;
}

Query& Query::param(const QString& name, const QVariant& value)
{
    params_.set(name, value);
    return *this;
}

void Query::open()
{
    // Cleared before the run, so a statement that throws leaves the query inactive and without its
    // previous rows.
    result_ = Result();
    active_ = false;
    result_ = prepared_ ? connection_->execPrepared(sql_, params_) : connection_->exec(sql_, params_);
    row_ = 0;
    active_ = true;
}

int Query::execSql()
{
    open();
    return result_.rowsAffected();
}

void Query::close()
{
    result_ = Result();
    row_ = 0;
    active_ = false;
}

Field Query::fieldByName(const QString& name) const
{
    const int column = result_.columnIndex(name);
    if (column < 0)
        throw DbError(QStringLiteral("42703"), QStringLiteral("Campo \"%1\" não encontrado.").arg(name));
    return Field(&result_, row_, column);
}

}  // namespace qvx::db
