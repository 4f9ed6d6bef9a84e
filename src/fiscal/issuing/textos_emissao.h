#pragma once
// The text helpers the issuing sources share: the fiscal libraries speak UTF-8 std::string,
// the program QString.

#include <QString>
#include <string>

#include "fiscal/core/amount.h"

namespace qvx::issuing {

inline std::string s(const QString& t) { return t.toStdString(); }
inline QString q(const std::string& t) { return QString::fromStdString(t); }
// Two decimals after a comma, no thousands separator: "1234,50".
inline QString reais(Amount valor) { return QString::fromStdString(valor.toString(2, ',')); }
// The line break of the messages shown to the operator.
inline const QString kCrLf = QStringLiteral("\r\n");

}  // namespace qvx::issuing
