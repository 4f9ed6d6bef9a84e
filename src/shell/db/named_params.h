#pragma once
// Named parameters (":name") in SQL text become positional ones ("$1") for libpq.
// Quoted text, quoted identifiers, dollar-quoted bodies, comments and "::" casts are left
// alone. Names compare case-insensitively; a name repeated in the text is one parameter.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace qvx::db {

struct TranslatedSql {
    QByteArray text;    // UTF-8, with $1..$n
    QStringList names;  // upper-cased, in order of first appearance; $k is names[k-1]
};

TranslatedSql translateNamedParams(const QString& sql);

// The same, kept in a small process-wide cache: the program runs the same texts again and again.
std::shared_ptr<const TranslatedSql> translateCached(const QString& sql);

}  // namespace qvx::db
