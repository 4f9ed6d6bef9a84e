#pragma once
// The registers' short form for their column names and texts: source text is
// UTF-8, so "Descrição" stays "Descrição".

#include <QString>

namespace qvx::cadastros {

inline QString s(const char* texto) { return QString::fromUtf8(texto); }

}  // namespace qvx::cadastros
