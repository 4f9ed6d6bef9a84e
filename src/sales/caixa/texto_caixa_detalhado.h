#pragma once
// The detailed report of a cash session in the printer's tag text, 42 columns wide:
// revenue and outflows, payment forms, supplies, withdrawals, service types, products by
// revenue and by category, cancelled products and the conference of counted amounts.

#include <QString>

#include "sales/caixa/movimentos_forma.h"
#include "sales/caixa/status_caixa.h"
#include "shell/db/result.h"

namespace qvx::caixa {

struct DadosCaixaDetalhado {
    StatusCaixa caixa;
    db::Result produtosPorFaturamento;
    db::Result produtosPorCategoria;
    db::Result formasPagamento;
    db::Result suprimentos;
    db::Result retiradas;
    db::Result cancelados;
    double deixadoConta = 0;  // change left with waiters and drivers on the session's closed sales
    QVector<MovimentoForma> gaveta;  // the drawer's bookkeeping per form, as the closing lists it
};

// Runs the report queries of the session.
DadosCaixaDetalhado CarregaCaixaDetalhado(const StatusCaixa& caixa);

QString TextoCaixaDetalhado(const DadosCaixaDetalhado& dados);

}  // namespace qvx::caixa
