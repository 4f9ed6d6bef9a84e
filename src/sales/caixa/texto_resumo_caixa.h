#pragma once
// The summary of a cash session in the printer's tag text, one figure per line, `colunas`
// wide (the cash-desk profile's column count).

#include <QString>

#include "sales/caixa/status_caixa.h"

namespace qvx::caixa {

QString TextoResumoCaixa(const StatusCaixa& caixa, int colunas);

}  // namespace qvx::caixa
