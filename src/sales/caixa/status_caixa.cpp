/*
 * Builds every figure of a cash session in one SQL select and turns a result row into a
 * StatusCaixa. The two queries share that select and differ only in the where clause they append,
 * so daLinha reads a row of either. The sales, payment and movement figures come from lateral
 * subqueries that aggregate without a group by; each gives exactly one row, so those joins neither
 * drop nor repeat a session that has no movements. An alias renamed in the select must be renamed
 * in daLinha too, because the two are tied by column name alone.
 */
#include "sales/caixa/status_caixa.h"

#include "platform/brformat.h"
#include "shell/db/connection.h"

namespace qvx::caixa {
namespace {

// A sale entry is an "E"/"V" line; a reversal an "S"/"E" line. The payment totals take
// the entries of a kind of form less the reversals of that kind that are not advance
// payments. Store credit brings no money in, so it stays out of the informed total.
const QString kSelectCaixa = QStringLiteral(R"(
select c.id_empresa, c.id_caixa, c.data_abertura, c.data_fechamento, c.hora_abertura, c.hora_fechamento,
       coalesce(c.valor_inicial, 0) as valor_inicial,
       coalesce(c.valor_informado_dinheiro, 0) as valor_informado_dinheiro,
       coalesce(c.valor_informado_cartao, 0) as valor_informado_cartao,
       coalesce(c.valor_informado_cheque, 0) as valor_informado_cheque,
       coalesce(c.valor_informado_outros, 0) as valor_informado_outros,
       c.terminal,
       coalesce(c.valor_informado_dinheiro, 0) + coalesce(c.valor_informado_cartao, 0)
         + coalesce(c.valor_informado_cheque, 0) + coalesce(c.valor_informado_outros, 0) as total_informado,
       tv.total_mesa, tv.total_delivery, tv.total_balcao, tv.total_comanda, tv.total_pdv,
       qv.qtde_vendas_mesa, qv.qtde_vendas_delivery, qv.qtde_vendas_balcao, qv.qtde_vendas_comanda,
       qv.qtde_vendas_pdv,
       vf.total_desconto_item, vf.total_desconto_venda, vf.total_desconto_item + vf.total_desconto_venda as total_descontos,
       vf.nro_pessoas, vf.nro_couvert_f, vf.nro_couvert_m, vf.acrescimo_venda, vf.valor_couvert,
       ln.total_suprimento, ln.total_retirada, ln.total_outros_creditos, ln.total_outros_debitos, ln.total_estorno,
       fn_saldo_caixa(c.id_caixa, c.id_empresa) as saldo,
       fn_saldo_caixa(c.id_caixa, c.id_empresa)
         - (coalesce(c.valor_informado_dinheiro, 0) + coalesce(c.valor_informado_cartao, 0)
            + coalesce(c.valor_informado_cheque, 0) + coalesce(c.valor_informado_outros, 0)) as diferenca,
       pg.total_pagamento_dinheiro, pg.total_pagamento_cheque, pg.total_pagamento_credito,
       pg.total_pagamento_debito, pg.total_pagamento_outra, pg.total_pagamento_fiado,
       coalesce(ua.usu_002, '') as nome_usuario, coalesce(uf.usu_002, '') as nome_usuario_fechamento,
       fn_situacoes(c.id_situacao)::varchar(100) as desc_status,
       coalesce(c.observacao, '')::varchar(200) as observacao
  from caixa c
  left join usuarios ua on ua.usu_001 = c.id_usuario
  left join usuarios uf on uf.usu_001 = c.id_usuario_fechamento
  cross join lateral (
    select coalesce(sum(ci.valor) filter (where v.ven_024 = 'M'), 0) as total_mesa,
           coalesce(sum(ci.valor) filter (where v.ven_024 = 'D'), 0) as total_delivery,
           coalesce(sum(ci.valor) filter (where v.ven_024 = 'B'), 0) as total_balcao,
           coalesce(sum(ci.valor) filter (where v.ven_024 = 'C'), 0) as total_comanda,
           coalesce(sum(ci.valor) filter (where v.ven_024 = 'P'), 0) as total_pdv
      from caixaitem ci
      join venda v on v.ven_001 = ci.id_venda and v.emp_001 = ci.id_empresa
      join encerravenda ev on ev.enc_001 = ci.id_encerravenda and ev.emp_001 = ci.id_empresa and ev.sit_001 = 1
      join encerravendaitem evi on evi.emp_001 = ev.emp_001 and evi.enc_001 = ev.enc_001
                               and evi.ite_001 = ci.item_encerravenda
     where ci.id_caixa = c.id_caixa and ci.id_empresa = c.id_empresa
       and ci.tipo_movimento = 'E' and ci.classificacao = 'V') tv
  cross join lateral (
    select count(distinct v.ven_001) filter (where v.ven_024 = 'M') as qtde_vendas_mesa,
           count(distinct v.ven_001) filter (where v.ven_024 = 'D') as qtde_vendas_delivery,
           count(distinct v.ven_001) filter (where v.ven_024 = 'B') as qtde_vendas_balcao,
           count(distinct v.ven_001) filter (where v.ven_024 = 'C') as qtde_vendas_comanda,
           count(distinct v.ven_001) filter (where v.ven_024 = 'P') as qtde_vendas_pdv
      from caixaitem ci
      join venda v on v.ven_001 = ci.id_venda and v.emp_001 = ci.id_empresa
     where ci.id_caixa = c.id_caixa and ci.id_empresa = c.id_empresa
       and ci.tipo_movimento = 'E' and ci.classificacao = 'V') qv
  cross join lateral (
    select coalesce(sum((select sum(vi.desconto) from vendaitem vi
                          where vi.emp_001 = v.emp_001 and vi.ven_001 = v.ven_001)), 0) as total_desconto_item,
           coalesce(sum(v.ven_007), 0) as total_desconto_venda,
           coalesce(sum(v.nro_pessoas), 0) as nro_pessoas,
           coalesce(sum(v.nro_couvert_f), 0) as nro_couvert_f,
           coalesce(sum(v.nro_couvert_m), 0) as nro_couvert_m,
           coalesce(sum(v.ven_008 - coalesce(v.valor_couvert_f, 0) - coalesce(v.valor_couvert_m, 0)), 0)
             as acrescimo_venda,
           coalesce(sum(coalesce(v.valor_couvert_f, 0) + coalesce(v.valor_couvert_m, 0)), 0) as valor_couvert
      from venda v
     where v.emp_001 = c.id_empresa and v.sit_001 = 1
       and exists (select 1 from caixaitem ci
                    where ci.id_caixa = c.id_caixa and ci.id_empresa = c.id_empresa
                      and ci.id_venda = v.ven_001)) vf
  cross join lateral (
    select coalesce(sum(ci.valor) filter (where ci.tipo_movimento = 'E' and ci.classificacao = 'S'), 0) as total_suprimento,
           coalesce(sum(ci.valor) filter (where ci.tipo_movimento = 'S' and ci.classificacao = 'R'), 0) as total_retirada,
           coalesce(sum(ci.valor) filter (where ci.tipo_movimento = 'E' and ci.classificacao = 'C'), 0) as total_outros_creditos,
           coalesce(sum(ci.valor) filter (where ci.tipo_movimento = 'S' and ci.classificacao = 'D'), 0) as total_outros_debitos,
           coalesce(sum(ci.valor) filter (where ci.tipo_movimento = 'S' and ci.classificacao = 'E'), 0) as total_estorno
      from caixaitem ci
     where ci.id_caixa = c.id_caixa and ci.id_empresa = c.id_empresa) ln
  cross join lateral (
    select coalesce(sum(p.valor) filter (where p.tipo = 1 and not p.fiado), 0) as total_pagamento_dinheiro,
           coalesce(sum(p.valor) filter (where p.tipo = 2 and not p.fiado), 0) as total_pagamento_cheque,
           coalesce(sum(p.valor) filter (where p.tipo = 3 and not p.fiado), 0) as total_pagamento_credito,
           coalesce(sum(p.valor) filter (where p.tipo = 4 and not p.fiado), 0) as total_pagamento_debito,
           coalesce(sum(p.valor) filter (where p.tipo not between 1 and 4 and not p.fiado), 0) as total_pagamento_outra,
           coalesce(sum(p.valor) filter (where p.tipo not between 1 and 4 and p.fiado), 0) as total_pagamento_fiado
      from (select f.sfi_codigo as tipo, f.b_fiado as fiado,
                   case when ci.tipo_movimento = 'E' then ci.valor else -ci.valor end as valor
              from caixaitem ci
              join formapgto f on f.for_001 = ci.id_formapgto and f.emp_001 = ci.id_empresa
             where ci.id_caixa = c.id_caixa and ci.id_empresa = c.id_empresa
               and f.sfi_codigo is not null
               and ((ci.tipo_movimento = 'E' and ci.classificacao = 'V')
                    or (ci.tipo_movimento = 'S' and ci.classificacao = 'E' and not ci.antecipado))) p) pg
)");

}  // namespace

// Filters by the opening moment alone, so a session opened on the last day and closed later still
// belongs to the period. An interval whose last day comes before its first gives no rows.
db::Result CaixasDoPeriodo(int id_empresa, const QDate& inicio, const QDate& fim)
{
    // The upper bound is exclusive and set at midnight after the last day, which keeps all of that
    // day whatever the time. For 1 to 3 March the bounds are 1 March 00:00 and 4 March 00:00, so
    // an opening at 23:59 on the 3rd is in and one at 00:00 on the 4th is out. Sessions opened at
    // the same moment are ordered by id_caixa, which keeps the list stable.
    return db::mainConnection().exec(
        kSelectCaixa + QStringLiteral(" where c.id_empresa = :emp and c.data_abertura >= :data1 "
                                      "   and c.data_abertura < :data2 order by c.data_abertura, c.id_caixa"),
        {{QStringLiteral("emp"), id_empresa},
         {QStringLiteral("data1"), QDateTime(inicio, QTime(0, 0))},
         {QStringLiteral("data2"), QDateTime(fim.addDays(1), QTime(0, 0))}});
}

// Company and session number are both in the filter. Check the row count before passing row 0 to
// daLinha, as an unknown pair gives an empty result.
db::Result FigurasDoCaixa(int id_caixa, int id_empresa)
{
    // The shared select stops after its last join, so the appended text has to start with a space
    // and the where.
    return db::mainConnection().exec(kSelectCaixa + QStringLiteral(" where c.id_empresa = :emp and c.id_caixa = :caixa"),
                                     {{QStringLiteral("emp"), id_empresa}, {QStringLiteral("caixa"), id_caixa}});
}

// Copies one row by column name, so the order of the columns in the select is free to change. The
// caller must give a row that exists. The amounts are already summed and rounded off to 0 for
// missing values in SQL; nothing is calculated here.
StatusCaixa StatusCaixa::daLinha(const db::Result& linhas, int linha)
{
    // The one place that looks a column up; the three typed readers below go through it and differ
    // only in the conversion.
    const auto v = [&](const char* coluna) { return linhas.value(linha, linhas.columnIndex(QLatin1String(coluna))); };
    const auto d = [&](const char* coluna) { return v(coluna).toDouble(); };
    const auto i = [&](const char* coluna) { return v(coluna).toInt(); };
    const auto t = [&](const char* coluna) { return v(coluna).toString(); };
    StatusCaixa s;
    s.id_empresa = i("id_empresa");
    s.id_caixa = i("id_caixa");
    s.data_abertura = v("data_abertura").toDateTime();
    // Null in the database until the session is closed; the conversion then gives an invalid date,
    // which TextoData prints as empty text. The closing time works the same way with TextoHora.
    s.data_fechamento = v("data_fechamento").toDateTime();
    s.hora_abertura = v("hora_abertura").toTime();
    s.hora_fechamento = v("hora_fechamento").toTime();
    s.valor_inicial = d("valor_inicial");
    s.valor_informado_dinheiro = d("valor_informado_dinheiro");
    // The sum of the counted cash, card, cheque and other amounts. Of these four the struct keeps
    // only cash on its own, so the rest can be seen here only as part of the total.
    s.total_informado = d("total_informado");
    // The five totals by type add up the amounts of the session's sale entry lines, and take only
    // lines whose closing record has sit_001 = 1.
    s.total_mesa = d("total_mesa");
    s.total_delivery = d("total_delivery");
    s.total_balcao = d("total_balcao");
    s.total_comanda = d("total_comanda");
    s.total_pdv = d("total_pdv");
    // The counts take each sale once however many lines paid it: a table sale settled with lines
    // of 30 and 20 adds 50 to total_mesa and 1 here.
    s.qtde_vendas_mesa = i("qtde_vendas_mesa");
    s.qtde_vendas_delivery = i("qtde_vendas_delivery");
    s.qtde_vendas_balcao = i("qtde_vendas_balcao");
    s.qtde_vendas_comanda = i("qtde_vendas_comanda");
    s.qtde_vendas_pdv = i("qtde_vendas_pdv");
    // From here to the cover charge the figures are read from the sales themselves, those in state
    // 1 with at least one line in the session, and not from the amounts of the lines.
    s.total_desconto_item = d("total_desconto_item");
    s.total_desconto_venda = d("total_desconto_venda");
    s.total_descontos = d("total_descontos");
    s.nro_pessoas = i("nro_pessoas");
    s.nro_couvert_f = i("nro_couvert_f");
    s.nro_couvert_m = i("nro_couvert_m");
    // The sale's surcharge with the cover charges taken out, since ven_008 includes them. With
    // ven_008 at 30 and covers of 8 and 6, this is 16 and valor_couvert is 14, so the two can be
    // added without counting the covers twice.
    s.acrescimo_venda = d("acrescimo_venda");
    s.valor_couvert = d("valor_couvert");
    s.total_suprimento = d("total_suprimento");
    s.total_retirada = d("total_retirada");
    s.total_outros_creditos = d("total_outros_creditos");
    s.total_outros_debitos = d("total_outros_debitos");
    // Takes every reversal line, advance payments included, whereas the payment totals below
    // subtract only reversals that are not of advance payments.
    s.total_estorno = d("total_estorno");
    s.saldo = d("saldo");
    // Balance less informed total, so a positive value means less was counted than the balance:
    // 500 against 480 gives 20.
    s.diferenca = d("diferenca");
    // Net of reversals: cash sales of 100 with a cash reversal of 30 give 70, but stay at 100 when
    // the reversal is of an advance payment.
    s.total_pagamento_dinheiro = d("total_pagamento_dinheiro");
    s.total_pagamento_cheque = d("total_pagamento_cheque");
    s.total_pagamento_credito = d("total_pagamento_credito");
    s.total_pagamento_debito = d("total_pagamento_debito");
    s.total_pagamento_outra = d("total_pagamento_outra");
    s.total_pagamento_fiado = d("total_pagamento_fiado");
    // Selected without a coalesce, unlike the names and the note below; a null becomes an empty
    // string in the conversion.
    s.terminal = t("terminal");
    s.nome_usuario = t("nome_usuario");
    s.nome_usuario_fechamento = t("nome_usuario_fechamento");
    s.desc_status = t("desc_status");
    s.observacao = t("observacao");
    return s;
}

// The validity test comes first so that a session still open prints a blank and not a formatted
// invalid date.
QString TextoData(const QDateTime& data) { return data.isValid() ? br::date(data.date()) : QString(); }

// Midnight is a valid time and is printed; only a time that was never set gives empty text.
QString TextoHora(const QTime& hora)
{
    // The formatter takes a date with a time, so the time is attached to an arbitrary fixed day.
    // The mask has only hours and minutes, and the day never shows.
    return hora.isValid() ? br::formatDateTime(QStringLiteral("hh:nn"), QDateTime(QDate(2000, 1, 1), hora)) : QString();
}

}  // namespace qvx::caixa
