#pragma once
// The list of quotes and platform orders to pick from: which rows a mode lists, the search
// by number or customer name, the items of a row, the expired-quote rule and the
// cancellation of a platform order.

#include <QDate>
#include <QString>
#include <optional>

#include "shell/db/result.h"

namespace qvx::orcamentos {

struct ModoConsultaOrcamento {
    int situacao = 4;            // id_situacao listed
    QString tipo_finalizacao;    // tipo_fechamento required in state 11
    int vendedorIfood = 0;       // the platform user selects the platform's orders
    bool plataforma() const;
};

// Who opens the list, with what.
ModoConsultaOrcamento ModoPendentes();          // the quote editor
ModoConsultaOrcamento ModoFechadosPdv();        // the point of sale's quote import
ModoConsultaOrcamento ModoFechadosNotaFiscal(); // the invoice module
ModoConsultaOrcamento ModoPedidosPlataforma();  // the point of sale's platform import

enum class CampoBuscaOrcamento { Codigo, Nome };

// The rows of the mode in the company, filtered by the search (an empty text filters
// nothing), oldest first. Columns id_orcamento, nome_cliente, data, data_validade,
// valor_total, id_empresa, id_cliente, id_usuario, valor_desconto, valor_acrescimo,
// id_situacao, tipo_fechamento.
db::Result ListaOrcamentos(const ModoConsultaOrcamento& modo, int idEmpresa, CampoBuscaOrcamento campo,
                           const QString& texto);

// Items with quantity and total above 0, in item order: id_material, mat_003,
// quantidade, valor_unitario, valor_total.
db::Result ItensListaOrcamento(int idOrcamento, int idEmpresa);

// The message that refuses choosing a row; nothing when it may be chosen.
std::optional<QString> RecusaEscolhaOrcamento(const ModoConsultaOrcamento& modo, const QDate& dataValidade,
                                              const QDate& hoje);

// Marks the platform order cancelled; false when no row changed.
bool CancelaPedidoPlataforma(int idOrcamento, int idEmpresa);

}  // namespace qvx::orcamentos
