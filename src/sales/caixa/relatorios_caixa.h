#pragma once
// The page reports of a cash session: one per report button of the status screen, each on
// its query, and the cash report the closing e-mail carries as PDF.

#include <QString>

#include "platform/report/document.h"
#include "sales/caixa/consultas_caixa.h"
#include "sales/caixa/status_caixa.h"

namespace qvx::caixa {

enum class RelatorioCaixa {
    Retiradas,
    Suprimentos,
    DescontoVendasComCliente,
    DescontoVendasSemCliente,
    DescontoItens,
    ProdutosVendidos,
    LucroVenda,
    ProdutosDevolvidos,
    ProdutosCancelados,
    TotalizadorFormaPagamento,
    AcrescimosVendas,
    AcrescimosVendasPorUsuario,
    TaxaCouvert,
    VendasCFe,
    VendasFiado,
    DetalheVendasDelivery,
    DetalheVendasRetirada,
};

ConsultaCaixa ConsultaDoRelatorio(RelatorioCaixa relatorio);
QString TituloRelatorio(RelatorioCaixa relatorio);

// The report over the rows of its query for the session.
report::Document DocumentoRelatorioCaixa(RelatorioCaixa relatorio, const StatusCaixa& caixa,
                                         const db::Result& linhas);

// repCaixa: every figure of the session on one 80 mm page.
report::Document RepCaixa(const StatusCaixa& caixa);

}  // namespace qvx::caixa
