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

// Why the sale gets no NFC-e from "Converter NFE": the message naming the fiscal document
// (NFC-e, CF-e SAT, MF-e or ECF coupon) the sale already holds, or its NFC-e attempt
// authorised or issued offline, or naming the return of some of its goods (the document
// would carry the quantities sold); empty when it holds none (an attempt waiting for its answer
// is resent under its key by the conversion, which gives no second document).
QString RecusaConversaoNFCe(int id_venda, int id_empresa);

}  // namespace qvx::reimpressao
