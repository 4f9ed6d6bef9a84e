#pragma once
// The sales the reprint and cancel screen lists (qrVendas): closed sales of the login company
// with a line in one of its cash sessions, one row per sale and session state.

#include <QDate>
#include <QString>

#include "shell/db/result.h"

namespace qvx::reimpressao {

enum class SituacaoFiltro { Todas, Emitidas, Canceladas };

struct FiltroVendas {
    QDate inicio;
    QDate fim;
    SituacaoFiltro situacao = SituacaoFiltro::Todas;
    QString tipo_venda;  // "M", "D", "B", "C" or "P"; empty for every type
};

// Sales created from `inicio` at 00:00 to the day after `fim` at 00:00, both ends included,
// ordered by sale, of every terminal and session: id_venda, id_empresa, data_emissao,
// hora_emissao ("hh:nn" of the closing), numero_cupom, valor, venda_cancelada, tipo_venda
// (its text), nome_cliente, chave_acesso, chave_cancelamento, ven_024, situacao_caixa,
// tipofiscal, descricao_mesa_comanda.
db::Result VendasReimpressao(const FiltroVendas& filtro);

}  // namespace qvx::reimpressao
