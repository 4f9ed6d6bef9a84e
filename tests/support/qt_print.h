/*
 * GoogleTest finds these overloads by argument-dependent lookup, so they stay in the global
 * namespace with Qt's types.
 */
#pragma once
// Readable Qt values in GoogleTest failure messages.

#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
// A list of a and b prints {"a", "b"}; an empty one prints {""}, like a list holding one empty
// string.
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '{' << list.join(QStringLiteral("\", \"")).prepend('"').append('"').toStdString() << '}';
}
