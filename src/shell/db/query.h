#pragma once
// A statement with its rows, used the way every screen uses a dataset: set the SQL and
// the parameters, open, walk the rows with eof()/next() and read fields by name.

#include <QDateTime>
#include <QString>
#include <QVariant>

#include "shell/db/connection.h"

namespace qvx::db {

class Field {
public:
    Field(const Result* result, int row, int column) : result_(result), row_(row), column_(column) {}

    QString name() const;
    bool isNull() const;
    QVariant value() const;
    QString asString() const;
    int asInteger() const;
    qlonglong asLargeInt() const;
    double asFloat() const;
    bool asBoolean() const;
    QDateTime asDateTime() const;
    QDate asDate() const;

private:
    const Result* result_;
    int row_;
    int column_;
};

class Query {
public:
    explicit Query(Connection& connection = mainConnection()) : connection_(&connection) {}

    Connection& connection() const { return *connection_; }
    void setSql(const QString& sql);
    const QString& sql() const { return sql_; }
    Params& params() { return params_; }
    Query& param(const QString& name, const QVariant& value);
    // A statement of a hot path: prepared once per server session, then run by name.
    void setPrepared(bool prepared) { prepared_ = prepared; }
    bool prepared() const { return prepared_; }

    // Runs the statement and keeps its rows; the cursor stands on the first row.
    void open();
    // Runs a statement that returns no rows to read; returns the rows affected.
    int execSql();
    void close();

    bool isActive() const { return active_; }
    bool isEmpty() const { return result_.rowCount() == 0; }
    int recordCount() const { return result_.rowCount(); }
    int recNo() const { return row_; }
    bool eof() const { return row_ >= result_.rowCount(); }
    void first() { row_ = 0; }
    void next() { ++row_; }
    void moveTo(int row) { row_ = row; }

    int fieldCount() const { return result_.columnCount(); }
    Field field(int column) const { return Field(&result_, row_, column); }
    // Case-insensitive; throws when the rows have no such column.
    Field fieldByName(const QString& name) const;
    bool hasField(const QString& name) const { return result_.columnIndex(name) >= 0; }
    const Result& result() const { return result_; }

private:
    Connection* connection_;
    QString sql_;
    Params params_;
    Result result_;
    int row_ = 0;
    bool active_ = false;
    bool prepared_ = false;
};

}  // namespace qvx::db
