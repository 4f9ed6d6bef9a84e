#pragma once
// CopiaClientDataSet: the destination keeps its fields and loses its rows; each row of the
// source becomes one of it, every field taken from the source's field of the same name
// (letter case aside), null where the source has none.

#include "shell/funcao_db.h"

namespace qvx {

void CopiaClientDataSet(const MemTable& origem, MemTable& destino);

}  // namespace qvx
