#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <initializer_list>

namespace qvx::db {

// Values for the named parameters of a statement, looked up case-insensitively.
class Params {
public:
    Params() = default;
    Params(std::initializer_list<QPair<QString, QVariant>> values);

    Params& set(const QString& name, const QVariant& value);
    // Sets every value of `others`, replacing those of the same name.
    Params& setAll(const Params& others);
    bool contains(const QString& name) const;
    QVariant value(const QString& name) const;
    bool isEmpty() const { return values_.isEmpty(); }
    void clear() { values_.clear(); }

private:
    QList<QPair<QString, QVariant>> values_;  // names upper-cased
};

}  // namespace qvx::db
