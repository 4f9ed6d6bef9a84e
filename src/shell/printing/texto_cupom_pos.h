#pragma once
// The tag text of a non-fiscal receipt or pre-bill, in the 48- or 42-column layout. Any other
// column count gives an empty text.

#include <QString>

#include "shell/printing/cupom_pos.h"

namespace qvx {

QString MontaTextoCupomPOS(const CupomPOS& cupom, const OpcoesCupomPOS& opcoes, const CupomPOSAmbiente& ambiente,
                           int colunas);

}  // namespace qvx
