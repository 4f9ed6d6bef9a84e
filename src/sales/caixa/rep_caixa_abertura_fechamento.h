#pragma once
// repCaixaAberturaFechamento: the opening and closing printout on the page-report engine,
// 80 mm wide, for a cash-desk printer that takes no receipt text.

#include "platform/report/document.h"
#include "sales/caixa/impressao_abertura_fechamento.h"

namespace qvx::caixa {

report::Document RepCaixaAberturaFechamento(const ImpressaoAberturaFechamento& impressao);

}  // namespace qvx::caixa
