#pragma once
// The report queries of one cash session. Each takes the session and the company; "the
// session's closed sales" are the closed sales (state 1) that have any line in it.

#include "shell/db/result.h"

namespace qvx::caixa {

enum class ConsultaCaixa {
    Retiradas,                   // qrRelRetiradas: withdrawals and other debits
    Suprimentos,                 // qrRelSuprimentos: supplies and other credits
    DescontoVendas,              // qrRelDescontoVendas
    DescontoItens,               // qrRelDescontoItens
    ProdutosVendidos,            // qrRelProdutosVendidos: by category, quantity, name
    ProdutosVendidosPorFaturamento,  // the same rows by total, highest first
    ProdutosVendidosLucro,       // qrRelProdutosVendidosLucro
    ProdutosDevolvidos,          // qrRelProdutosDevolvidos
    ProdutosCancelados,          // qrRelProdutosCancelados
    MovimentoFormaPag,           // qrRelMovimentoFormaPag
    AcrescimosVendas,            // qrRelAcrescimosVendas
    AcrescimosVendasPorUsuario,  // qrRelAcrescimosVendasPorUsuario
    AcrescimosVendasCouvert,     // qrRelAcrescimosVendasCouvert
    VendasCFe,                   // qrRelVendasCFe
    VendasFiado,                 // qrRelVendasFiado
    DetalheVendasDelivery,       // qrRelDetalheVendas, delivery fee charged
    DetalheVendasRetirada,       // qrRelDetalheVendas, picked up at the counter
};

db::Result AbreConsultaCaixa(ConsultaCaixa consulta, int id_caixa, int id_empresa);

}  // namespace qvx::caixa
