#pragma once

#include <QString>
#include <QVariant>
#include <memory>

struct pg_result;

namespace qvx::db {

// The rows of one statement, shared cheaply between copies. Values are converted on
// access from the server's text by the column's type: integers, numeric and floating
// point (double), Boolean, date, time, timestamp, bytea and text.
class Result {
public:
    Result() = default;
    explicit Result(pg_result* raw);

    int rowCount() const;
    int columnCount() const;
    QString columnName(int column) const;
    // Case-insensitive; -1 when the result has no such column.
    int columnIndex(const QString& name) const;
    unsigned columnType(int column) const;  // type OID

    bool isNull(int row, int column) const;
    QString text(int row, int column) const;  // the server's text, empty for NULL
    QVariant value(int row, int column) const; // null QVariant for NULL
    int rowsAffected() const;

private:
    std::shared_ptr<pg_result> raw_;
};

}  // namespace qvx::db
