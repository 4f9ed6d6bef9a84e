#pragma once
// The figures of cash sessions: the session list of the status screen and the one row the
// closing reads, each session with its sales by type, payments by kind, supplies,
// withdrawals, discounts, balance and difference. No window: the closing uses them too.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include "shell/db/result.h"

namespace qvx::caixa {

// Sessions of the company opened from the first day (midnight) up to the day after the
// last, ordered by their opening. Every amount column is 0 when nothing matches.
db::Result CaixasDoPeriodo(int id_empresa, const QDate& inicio, const QDate& fim);
// The same columns for one session; no row when it does not exist.
db::Result FigurasDoCaixa(int id_caixa, int id_empresa);

// One row of the lists above, read by name.
struct StatusCaixa {
    int id_empresa = 0;
    int id_caixa = 0;
    QDateTime data_abertura;
    QDateTime data_fechamento;  // invalid while open
    QTime hora_abertura;
    QTime hora_fechamento;      // invalid while open
    double valor_inicial = 0;
    double valor_informado_dinheiro = 0;
    double total_informado = 0;
    double total_mesa = 0, total_delivery = 0, total_balcao = 0, total_comanda = 0, total_pdv = 0;
    int qtde_vendas_mesa = 0, qtde_vendas_delivery = 0, qtde_vendas_balcao = 0, qtde_vendas_comanda = 0,
        qtde_vendas_pdv = 0;
    double total_desconto_item = 0, total_desconto_venda = 0, total_descontos = 0;
    int nro_pessoas = 0, nro_couvert_f = 0, nro_couvert_m = 0;
    double acrescimo_venda = 0, valor_couvert = 0;
    double total_suprimento = 0, total_retirada = 0, total_outros_creditos = 0, total_outros_debitos = 0,
           total_estorno = 0;
    double saldo = 0, diferenca = 0;
    double total_pagamento_dinheiro = 0, total_pagamento_cheque = 0, total_pagamento_credito = 0,
           total_pagamento_debito = 0, total_pagamento_outra = 0, total_pagamento_fiado = 0;
    QString terminal, nome_usuario, nome_usuario_fechamento, desc_status, observacao;

    static StatusCaixa daLinha(const db::Result& linhas, int linha);
};

// "dd/mm/yyyy" and "hh:nn"; empty for a moment not set (a session still open).
QString TextoData(const QDateTime& data);
QString TextoHora(const QTime& hora);

}  // namespace qvx::caixa
