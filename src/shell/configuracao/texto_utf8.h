#pragma once
// The settings form's texts are written in the sources as UTF-8 literals.

#include <QString>

namespace qvx::configuracao {

inline QString s(const char* texto) { return QString::fromUtf8(texto); }

}  // namespace qvx::configuracao
