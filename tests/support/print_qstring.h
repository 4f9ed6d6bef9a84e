#pragma once
// Lets GoogleTest print QString values in failure messages as readable UTF-8.

#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
