/*
 * Lists, launches and settles the customers' instalments, and builds the payment receipt and the
 * payments report. Two shared SQL conditions turn the filter into the customer list, each
 * customer's instalments and their receipts, so the three agree on what is shown. A receipt starts
 * in CarregaParcelasRecebimento, follows the user's edits through RecalculaParcela, passes
 * VerificaRecebimento and is posted by RecebeParcelas, which locks the rows and compares them with
 * what was loaded. Launching and receiving each run in one transaction that also moves the
 * customer's account, and receiving adds the cash register line too.
 */
#include "backoffice/contas/contas_receber.h"

#include <QCoreApplication>
#include <cmath>
#include <memory>

#include "backoffice/comum/relatorio_contas.h"
#include "backoffice/contas/contas_pagar.h"
#include "platform/brformat.h"
#include "platform/environment.h"
#include "platform/escpos/pos_tags.h"
#include "platform/report/report_fonts.h"
#include "platform/rounding.h"
#include "shell/db/connection.h"
#include "shell/db/like_pattern.h"
#include "shell/funcao_db.h"
#include "shell/postings/caixa_item.h"
#include "shell/postings/conta_cliente.h"
#include "shell/rec_proj.h"
#include "shell/ufuncoes.h"

namespace qvx::backoffice {
namespace {

using namespace situacao_conta;

// Amounts are compared as whole cents, because doubles that print alike can differ in their last
// bits: 0.1 + 0.2 is not equal to 0.3 as a double, but both become 30 here. Rounding to cents
// comes first and llround then removes what the multiplication by 100 leaves behind.
qint64 centavosReceber(double valor) { return std::llround(roundCents(valor) * 100.0); }

// A fragment for the select list, not a whole query: the statement around it must join venda under
// the alias v. With a left join that finds no sale, ven_024 is null, no branch matches and the
// text is 'Outro'.
const QString kTipoVenda = QStringLiteral(
    "case v.ven_024 when 'M' then 'Mesa' when 'B' then 'Balcão' when 'C' then 'Comanda' "
    "  when 'D' then 'Delivery' when 'P' then 'PDV' else 'Outro' end");

// The instalment conditions shared by the customers and their instalments (alias r).
QString condicaoParcelas(const FiltroContasReceber& f, db::Params& params)
{
    // Indexed by the integer value of FiltroContasReceber::Data, so the entries must stay in the
    // order of that enum. A column name can't be a bound parameter; it comes from this fixed list
    // and not from text the user typed.
    static const char* const colunas[] = {"r.data", "r.data_vencimento", "r.data_pagamento"};
    // Situation 0 switches the status test off inside the SQL, so the same statement serves both
    // one status and all of them.
    params.set(QStringLiteral("situacao"), f.situacao);
    params.set(QStringLiteral("inicio"), QDateTime(f.inicio, QTime(0, 0)));
    params.set(QStringLiteral("fim"), QDateTime(f.fim.addDays(1), QTime(0, 0)));
    return QStringLiteral(" r.id_empresa = :emp and (:situacao = 0 or r.id_situacao = :situacao) "
                          " and %1 between :inicio and :fim ")
        .arg(QLatin1String(colunas[int(f.data)]));
}

// Selects customers that have at least one instalment matching the filter, then narrows them by
// balance and name. It needs the alias c for clientes and expects the caller to have put :emp in
// the parameters; the other values are added here. The alias r inside the exists is local to it,
// so the text can also go into a query that uses r outside.
QString condicaoClientes(const FiltroContasReceber& f, db::Params& params)
{
    QString sql = QStringLiteral(" c.emp_001 = :emp and exists (select 1 from creceber r where r.id_cliente = c.cli_001 "
                                 " and ") +
                  condicaoParcelas(f, params) + QStringLiteral(")");
    switch (f.saldo) {
    case FiltroContasReceber::Saldo::EmDebito: sql += QStringLiteral(" and coalesce(c.saldo_atual, 0) < 0"); break;
    case FiltroContasReceber::Saldo::ComCredito: sql += QStringLiteral(" and coalesce(c.saldo_atual, 0) > 0"); break;
    case FiltroContasReceber::Saldo::Todos: break;
    }
    const QString nome = f.nome.trimmed();
    // A name of blanks only adds no condition and no parameter. Otherwise both sides are put in
    // upper case, so the search ignores case and finds the text anywhere in the name.
    if (!nome.isEmpty()) {
        sql += QStringLiteral(" and upper(c.cli_002) like :nome");
        params.set(QStringLiteral("nome"), db::likePattern(nome.toUpper(), db::LikeMatch::Contains));
    }
    return sql;
}

}  // namespace

// Adjusts the list's filter so that the instalments just launched show up in it. The balance and
// name restrictions are dropped, while the date range is only ever widened, so what was listed by
// date before stays inside it.
FiltroContasReceber FiltroAposInclusao(FiltroContasReceber f, const ContasIncluidas& incluidas)
{
    f.saldo = FiltroContasReceber::Saldo::Todos;
    f.nome.clear();
    // New instalments are open, so a filter on open or on all statuses can stay. Any other status
    // would hide them and becomes 0, which means all.
    if (f.situacao != 0 && f.situacao != kAberta)
        f.situacao = 0;
    // A new instalment has no payment date yet, so a range over that date could not match it; the
    // due date is used in its place.
    if (f.data == FiltroContasReceber::Data::Pagamento)
        f.data = FiltroContasReceber::Data::Vencimento;
    // The range has to cover the dates of the column being filtered: the first and last due dates,
    // or the single launch date at both ends. With a filter by due date from 01/03 to 31/03 and
    // instalments due from 10/03 to 10/05, the start stays at 01/03 and the end moves to 10/05.
    const bool porVencimento = f.data == FiltroContasReceber::Data::Vencimento;
    const QDate de = porVencimento ? incluidas.primeiro_vencimento : incluidas.lancamento;
    const QDate ate = porVencimento ? incluidas.ultimo_vencimento : incluidas.lancamento;
    // An invalid new date changes nothing, and an invalid filter date is replaced by the new one.
    // The validity test must come before the comparison, as an invalid QDate sorts before any
    // valid date.
    if (de.isValid() && (!f.inicio.isValid() || de < f.inicio))
        f.inicio = de;
    if (ate.isValid() && (!f.fim.isValid() || ate > f.fim))
        f.fim = ate;
    return f;
}

// Gives the start date that takes in the oldest open instalment of the company, or the first day
// of the current month by the server's clock when none is open. The aggregate returns one row even
// over no instalments, so reading row 0 needs no check.
QDate InicioFiltroContasReceber()
{
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select coalesce(min(data_vencimento), date_trunc('month', now())::date) from creceber "
                       "where id_empresa = :emp and id_situacao = :aberta"),
        {{QStringLiteral("emp"), RecProj.iEmp}, {QStringLiteral("aberta"), kAberta}});
    return r.value(0, 0).toDate();
}

// Returns one row per customer that matches, ordered by name and then by key so that equal names
// keep a stable order. DocumentoPagamentosReceber reads the first four columns by position, so
// key, name, limit and balance must stay in front. The balance code is 1 for debt, 2 for credit
// and 3 for zero, in step with the text beside it.
db::Result ConsultaClientesReceber(const FiltroContasReceber& f)
{
    db::Params params{{QStringLiteral("emp"), RecProj.iEmp}};
    // Built in its own statement because the call also fills params. Inside the exec call the
    // order in which the arguments are evaluated would not be fixed.
    const QString condicao = condicaoClientes(f, params);
    return db::mainConnection().exec(
        QStringLiteral("select c.cli_001, c.cli_002, coalesce(c.limite_credito, 0) as limite_credito, "
                       "  coalesce(c.saldo_atual, 0) as saldo_atual, "
                       "  case when coalesce(c.saldo_atual, 0) < 0 then 1 when coalesce(c.saldo_atual, 0) > 0 then 2 "
                       "       else 3 end as cod_situacao_saldo, "
                       "  case when coalesce(c.saldo_atual, 0) < 0 then 'Em débito' "
                       "       when coalesce(c.saldo_atual, 0) > 0 then 'Com crédito' else 'Normal' end as situacao_saldo "
                       "from clientes c where") +
            condicao + QStringLiteral(" order by c.cli_002, c.cli_001"),
        params);
}

// Uses the same instalment condition as the customer list, so a customer listed there has at least
// one row here while the data stays unchanged. The sale is joined with a left join, which keeps
// instalments launched by hand; InsereContasReceber stores those with id_venda 0. The report reads
// id_creceber at position 0 and the other columns by name.
db::Result ConsultaParcelasCliente(const FiltroContasReceber& f, int id_cliente)
{
    db::Params params{{QStringLiteral("emp"), RecProj.iEmp}, {QStringLiteral("cliente"), id_cliente}};
    const QString condicao = condicaoParcelas(f, params);
    return db::mainConnection().exec(
        QStringLiteral("select r.id_creceber, r.id_cliente, r.descricao, r.documento, r.data_pagamento, r.data, "
                       "  r.id_venda, r.valor_nota, r.valor, r.valor_pago, coalesce(r.valor_desconto, 0) as valor_desconto, "
                       "  coalesce(r.valor_acrescimo, 0) as valor_acrescimo, coalesce(r.valor_juros, 0) as valor_juros, "
                       "  r.id_situacao, case r.id_situacao when 4 then 'PENDENTE' when 7 then 'PAGO' "
                       "    when 2 then 'CANCELADO' else '' end as situacao, r.data_vencimento, ") +
            kTipoVenda +
            QStringLiteral(" as tipo_venda "
                           "from creceber r "
                           "left join venda v on v.ven_001 = r.id_venda and v.emp_001 = r.id_empresa "
                           "where r.id_cliente = :cliente and") +
            condicao + QStringLiteral(" order by r.data_vencimento, r.id_creceber"),
        params);
}

// Returns the receipts that are still valid, in receipt order within each instalment. The status
// column of creceber_parcela uses the value of kAberta for a valid receipt, the same value
// RecebeParcelas inserts. The filter's dates and status apply to the instalment and not to the
// receipt, so an instalment in range brings all its valid receipts, whatever their own dates.
db::Result ConsultaRecebimentos(const FiltroContasReceber& f)
{
    db::Params params{{QStringLiteral("emp"), RecProj.iEmp}, {QStringLiteral("valida"), kAberta}};
    // Both builders write the same situation and date parameters from the same filter, so setting
    // them twice leaves the same values.
    const QString clientes = condicaoClientes(f, params);
    const QString parcelas = condicaoParcelas(f, params);
    return db::mainConnection().exec(
        QStringLiteral("select r.id_cliente, p.id_creceber, p.parcela, p.valor, p.data "
                       "from creceber_parcela p "
                       "join creceber r on r.id_creceber = p.id_creceber and r.id_empresa = p.id_empresa "
                       "join clientes c on c.cli_001 = r.id_cliente and c.emp_001 = r.id_empresa "
                       "where p.id_situacao = :valida and") +
            parcelas + QStringLiteral(" and") + clientes + QStringLiteral(" order by p.id_creceber, p.parcela"),
        params);
}

// Turns the customer's credit status into the refusal to show. Only codes 2 to 5 refuse; any other
// code, 0 included, lets the sale go on.
std::optional<QString> RecusaSituacaoCredito(int id_situacao_spc)
{
    switch (id_situacao_spc) {
    case 2: return QStringLiteral("Não foi possível fazer a venda! Cadastro em observação!");
    case 3: return QStringLiteral("Não foi possível fazer a venda! Cadastro está inativo!");
    case 4: return QStringLiteral("Não foi possível fazer a venda! Cadastro está no SPC!");
    case 5: return QStringLiteral("Não foi possível fazer a venda! Cadastro está no Bloqueado!");
    default: return std::nullopt;
    }
}

// Only existence matters, so the query stops at the first row. An instalment received in part
// keeps the open status and therefore counts here as well.
bool ClientePossuiContasAtraso(int id_cliente)
{
    return db::mainConnection()
               .exec(QStringLiteral("select 1 from creceber where id_empresa = :emp and id_cliente = :cliente "
                                    "  and id_situacao = :aberta and data_vencimento < now() limit 1"),
                     {{QStringLiteral("emp"), RecProj.iEmp},
                      {QStringLiteral("cliente"), id_cliente},
                      {QStringLiteral("aberta"), kAberta}})
               .rowCount() > 0;
}

// Checks in a fixed order and returns the first refusal: no instalments, a sum that differs from
// the note, then an instalment without value. InsereContasReceber repeats none of this, so it has
// to be called first.
std::optional<QString> VerificaInclusaoContasReceber(const ContaReceberNova& conta, const QList<ParcelaConta>& parcelas)
{
    if (parcelas.isEmpty())
        return QStringLiteral("NÃO FOI GERADO NENHUMA PARCELA!");
    QList<double> valores;
    for (const ParcelaConta& p : parcelas)
        valores << p.valor;
    if (!SomaParcelasConfere(valores, conta.valor_nota))
        return QStringLiteral("O valor informado é diferente do total das parcelas!");
    // The sum alone doesn't catch this: 100.00 and 0.00 add up to a note of 100.00. Rounding first
    // also refuses an amount such as 0.004, which would be stored as nothing once in cents, and
    // the comparison covers negative amounts.
    for (const ParcelaConta& p : parcelas)
        if (roundCents(p.valor) <= 0)
            return QStringLiteral("Foi informada parcela de valor zero!");
    return std::nullopt;
}

// Posts one debit for the whole note on the customer's account and one open instalment per entry,
// in a single transaction, so the account and the instalments can't end up apart. The keys come
// back in the order of the list.
QList<int> InsereContasReceber(const ContaReceberNova& conta, const QList<ParcelaConta>& parcelas)
{
    db::Connection& c = db::mainConnection();
    db::Transaction transacao(c);
    // The debit is the value of the note and not the sum of the instalments;
    // VerificaInclusaoContasReceber is what makes the two agree. Type "S" is the counterpart of
    // the "E" that RecebeParcelas posts when the debt is settled.
    MovimentoContaCliente debito;
    debito.id_empresa = RecProj.iEmp;
    debito.id_cliente = conta.id_cliente;
    debito.id_usuario = conta.id_usuario;
    debito.valor = conta.valor_nota;
    debito.tipo_movimento = QStringLiteral("S");
    debito.data = conta.data;
    InserirMovimentoContaCliente(debito);
    QList<int> ids;
    for (const ParcelaConta& p : parcelas) {
        const db::Result r = c.exec(
            QStringLiteral("insert into creceber (id_empresa, data, id_cliente, id_conta, nota, descricao, valor_nota, "
                           "  valor, data_vencimento, especie, documento, id_situacao, id_usuario, id_venda, valor_pago) "
                           "values (:emp, coalesce(:data::timestamp, now()::timestamp(0)), :cliente, :conta, :nota, "
                           "  :descricao, :valor_nota, :valor, :vencimento, :especie, :documento, :aberta, :usuario, 0, 0) "
                           "returning id_creceber"),
            {{QStringLiteral("emp"), RecProj.iEmp},
             {QStringLiteral("data"), conta.data.isValid() ? QVariant(conta.data) : QVariant()},
             {QStringLiteral("cliente"), conta.id_cliente},
             {QStringLiteral("conta"), conta.id_conta},
             {QStringLiteral("nota"), conta.nota},
             {QStringLiteral("descricao"), conta.descricao.left(150)},
             {QStringLiteral("valor_nota"), conta.valor_nota},
             {QStringLiteral("valor"), p.valor},
             {QStringLiteral("vencimento"), p.vencimento},
             {QStringLiteral("especie"), conta.especie},
             {QStringLiteral("documento"), p.documento.left(40)},
             {QStringLiteral("aberta"), kAberta},
             {QStringLiteral("usuario"), conta.id_usuario}});
        ids << r.value(0, 0).toInt();
    }
    transacao.commit();
    return ids;
}

// Recomputes interest and remaining amount after an edit of discount, surcharge or rate. Negative
// inputs become zero. The interest is taken on the full instalment value and not on what is left
// after earlier receipts.
void RecalculaParcela(ParcelaRecebimento& p, int tipo_calculo_juros)
{
    // Must be kept before restante is overwritten, since the last step compares the payment with
    // the old figure.
    const double restanteAnterior = p.restante;
    p.desconto = std::max(0.0, p.desconto);
    p.acrescimo = std::max(0.0, p.acrescimo);
    p.taxa = std::max(0.0, p.taxa);
    p.juros = CalculaJuros(tipo_calculo_juros, p.taxa, p.valor, p.dias_atraso, p.meses_atraso);
    p.restante = RestanteParcela(p.valor, p.ja_pago, p.desconto, p.acrescimo, p.juros);
    // The payment follows the remaining amount only while it still equals it, that is, while the
    // user has not typed a partial payment. If the remaining amount falls from 100.00 to 90.00, a
    // payment of 100.00 becomes 90.00, while one of 40.00 stays as typed.
    if (centavosReceber(p.pagamento) == centavosReceber(restanteAnterior))
        p.pagamento = p.restante;
}

// Loads the chosen instalments with what was already received, today's interest and a payment that
// proposes the whole remaining amount. The rows come by due date, not in the order of ids, and
// whatever their status; RecebeParcelas is where one that is no longer open gets refused. The
// delay counts from the server's date, so the clock of the terminal has no effect on the interest.
DadosRecebimento CarregaParcelasRecebimento(const QList<int>& ids)
{
    DadosRecebimento dados;
    db::Connection& c = db::mainConnection();
    QStringList partes;
    for (int id : ids)
        partes << QString::number(id);
    // The rate applies only when the company uses customer control. The customer's own rate then
    // wins unless it is null or zero, in which case the company's is used: 0 for the customer and
    // 2 for the company gives 2. The keys travel as one array parameter, so 3 and 7 become {3,7}
    // and an empty list becomes {}, which matches no row.
    const db::Result r = c.exec(
        QStringLiteral(
            "select r.id_creceber, r.id_cliente, coalesce(r.documento, ''), r.data_vencimento, r.valor, "
            "  coalesce((select sum(p.valor) from creceber_parcela p where p.id_creceber = r.id_creceber "
            "            and p.id_empresa = r.id_empresa and p.id_situacao = :valida), 0), "
            "  coalesce(r.valor_desconto, 0), coalesce(r.valor_acrescimo, 0), "
            "  case when e.b_utiliza_controle_cliente then coalesce(nullif(cl.taxa_juros, 0), e.taxa_juros, 0) "
            "       else 0 end, "
            "  e.tipo_calculo_juros, now()::date, ") +
            kTipoVenda +
            QStringLiteral(" from creceber r "
                           "join empresas e on e.emp_001 = r.id_empresa "
                           "left join clientes cl on cl.cli_001 = r.id_cliente and cl.emp_001 = r.id_empresa "
                           "left join venda v on v.ven_001 = r.id_venda and v.emp_001 = r.id_empresa "
                           "where r.id_empresa = :emp and r.id_creceber = any(:ids::int[]) "
                           "order by r.data_vencimento, r.id_creceber"),
        {{QStringLiteral("emp"), RecProj.iEmp},
         {QStringLiteral("valida"), kAberta},
         {QStringLiteral("ids"), QLatin1Char('{') + partes.join(QLatin1Char(',')) + QLatin1Char('}')}});
    // Without instalments there is no joined row to read the interest type from, so it is fetched
    // from the company alone and the caller still gets it.
    if (r.rowCount() == 0) {
        dados.tipo_calculo_juros = c.exec(QStringLiteral("select tipo_calculo_juros from empresas where emp_001 = :emp"),
                                          {{QStringLiteral("emp"), RecProj.iEmp}})
                                       .value(0, 0)
                                       .toInt();
        return dados;
    }
    // The query is limited to one company, so each row carries the same interest type and the
    // first is enough.
    dados.tipo_calculo_juros = r.value(0, 9).toInt();
    for (int l = 0; l < r.rowCount(); ++l) {
        ParcelaRecebimento p;
        p.id_creceber = r.value(l, 0).toInt();
        p.id_cliente = r.value(l, 1).toInt();
        p.documento = r.text(l, 2);
        p.vencimento = r.value(l, 3).toDate();
        p.valor = r.value(l, 4).toDouble();
        p.ja_pago = r.value(l, 5).toDouble();
        p.desconto = r.value(l, 6).toDouble();
        p.acrescimo = r.value(l, 7).toDouble();
        p.taxa = r.value(l, 8).toDouble();
        const QDate hoje = r.value(l, 10).toDate();
        p.dias_atraso = DiasAtraso(p.vencimento, hoje);
        p.meses_atraso = MesesAtraso(p.vencimento, hoje);
        p.tipo_venda = r.text(l, 11);
        p.juros = CalculaJuros(dados.tipo_calculo_juros, p.taxa, p.valor, p.dias_atraso, p.meses_atraso);
        p.restante = RestanteParcela(p.valor, p.ja_pago, p.desconto, p.acrescimo, p.juros);
        p.pagamento = p.restante;
        // Keeps the figures as stored, apart from the fields the user can edit next.
        // RecebeParcelas compares this copy with the locked row, so it must be taken here and not
        // updated by RecalculaParcela.
        p.aberta = ValoresAbertura{p.valor, p.desconto, p.acrescimo};
        dados.parcelas.append(p);
    }
    return dados;
}

// Returns the first refusal, or nothing when the receipt may go on. The payments are added in
// cents, so they must match the total typed exactly. A payment of zero is accepted here and
// skipped later by RecebeParcelas.
std::optional<QString> VerificaRecebimento(const QList<ParcelaRecebimento>& parcelas, double total_informado)
{
    qint64 soma = 0;
    for (const ParcelaRecebimento& p : parcelas)
        soma += centavosReceber(p.pagamento);
    if (soma != centavosReceber(total_informado))
        return QStringLiteral("O valor informado para pagamento é diferente do total informado nas contas a receber!");
    for (int i = 0; i < parcelas.size(); ++i) {
        // The limit is the remaining amount from the last RecalculaParcela, so that has to run
        // after each edit. The item number in the message is the position in the list counted from
        // 1.
        if (centavosReceber(parcelas[i].pagamento) > centavosReceber(parcelas[i].restante))
            return QStringLiteral("O valor de pagamento informado do item %1 é superior ao valor da conta!").arg(i + 1);
        if (parcelas[i].pagamento < 0)
            return QStringLiteral("O valor de pagamento informado do item %1 é inváilido!").arg(i + 1);
    }
    return std::nullopt;
}

// Posts all the payments in one transaction and returns how many instalments were received, which
// can be fewer than the list holds. The upper limit of a payment is checked in VerificaRecebimento
// and not here, so that must run first. A refusal on any row throws before the commit, so rows
// handled earlier in the loop are not kept either and the caller has to reload the list.
int RecebeParcelas(const QList<ParcelaRecebimento>& parcelas, int id_caixa, int id_formapgto)
{
    db::Connection& c = db::mainConnection();
    db::Transaction transacao(c);
    int recebidas = 0;
    for (const ParcelaRecebimento& p : parcelas) {
        // An instalment left without payment is passed over before it is locked or checked, so a
        // change made to it elsewhere doesn't refuse the others.
        if (centavosReceber(p.pagamento) <= 0)
            continue;
        const db::Params chave{{QStringLiteral("id"), p.id_creceber},
                               {QStringLiteral("emp"), RecProj.iEmp},
                               {QStringLiteral("valida"), kAberta}};
        // Locked first: a second terminal waits here and then sees this receipt.
        const db::Result linha = c.exec(
            QStringLiteral("select id_situacao, valor, coalesce(valor_juros, 0), coalesce(valor_acrescimo, 0), "
                           "  coalesce(valor_desconto, 0) from creceber where id_creceber = :id and id_empresa = :emp "
                           "for update"),
            {{QStringLiteral("id"), p.id_creceber}, {QStringLiteral("emp"), RecProj.iEmp}});
        const QString outroTerminal =
            QStringLiteral("A conta %1 foi recebida ou alterada em outro terminal. Atualize a lista e tente novamente.")
                .arg(p.documento);
        // Covers a row that has disappeared as well as one paid or cancelled since it was loaded.
        if (linha.rowCount() == 0 || linha.value(0, 0).toInt() != kAberta)
            throw ErroContas(outroTerminal);
        // ValoresAbertura takes amount, discount and surcharge in that order, while the select
        // returns the surcharge before the discount; hence column 4 ahead of column 3. Without a
        // stored copy the comparison is skipped.
        if (p.aberta && !MesmosValores({linha.value(0, 1).toDouble(), linha.value(0, 4).toDouble(),
                                        linha.value(0, 3).toDouble()},
                                       *p.aberta))
            throw ErroContas(outroTerminal);
        // numbered over every receipt of the instalment, cancelled ones included
        const db::Result pagos = c.exec(
            QStringLiteral("select coalesce(max(parcela), 0) + 1 from creceber_parcela "
                           "where id_creceber = :id and id_empresa = :emp"),
            {{QStringLiteral("id"), p.id_creceber}, {QStringLiteral("emp"), RecProj.iEmp}});
        // A partial receipt leaves the instalment open, so the status alone doesn't reveal it. If
        // the form loaded 0.00 as already paid and another terminal has since received 30.00, the
        // sum here is 30.00 and the payment is refused. The cancellation of an earlier receipt
        // shows up the same way.
        const db::Result validos = c.exec(
            QStringLiteral("select coalesce(sum(valor), 0) from creceber_parcela "
                           "where id_creceber = :id and id_empresa = :emp and id_situacao = :valida"),
            chave);
        if (centavosReceber(validos.value(0, 0).toDouble()) != centavosReceber(p.ja_pago))
            throw ErroContas(outroTerminal);
        // The number stays free until the insert because the row lock makes another receipt of the
        // same instalment wait.
        const int numero = pagos.value(0, 0).toInt();
        c.exec(QStringLiteral("insert into creceber_parcela (parcela, id_creceber, id_empresa, valor, data, id_situacao, "
                              "  id_usuario) values (:parcela, :id, :emp, :valor, now()::timestamp(0), :valida, :usuario)"),
               {{QStringLiteral("parcela"), numero},
                {QStringLiteral("id"), p.id_creceber},
                {QStringLiteral("emp"), RecProj.iEmp},
                {QStringLiteral("valor"), roundCents(p.pagamento)},
                {QStringLiteral("valida"), kAberta},
                {QStringLiteral("usuario"), RecProj.iUsuario}});
        const double soma = roundCents(p.ja_pago + roundCents(p.pagamento));
        // The account moves by what this receipt adds to the settled debt: the interest and
        // surcharge are not credit, a discount settles without money.
        const double quitadoAntes = QuitadoParcelaReceber(p.valor, p.ja_pago, linha.value(0, 2).toDouble(),
                                                          linha.value(0, 3).toDouble(), linha.value(0, 4).toDouble());
        // The earlier figure uses the interest, surcharge and discount stored in the locked row,
        // this one the values of the current receipt. Both therefore have to be computed from the
        // row as read before the update below replaces them.
        const double quitadoDepois = QuitadoParcelaReceber(p.valor, soma, p.juros, p.acrescimo, p.desconto);
        // Decides whether the instalment is closed. With a value of 100.00, surcharge 5.00,
        // interest 2.00 and discount 10.00, 97.00 is due; 50.00 received earlier and 47.00 now
        // close it, while 46.99 leaves it open. The payment date is written in both cases, so an
        // instalment received in part is also found by a filter on payment date.
        const double devido = roundCents(p.valor + p.acrescimo + p.juros - p.desconto);
        // an observation left empty keeps the history typed at the launch
        c.exec(QStringLiteral("update creceber set id_usuario_pagamento = :usuario, "
                              "  descricao = coalesce(nullif(btrim(:observacao::text), ''), descricao), "
                              "  valor_pago = :pago, data_pagamento = now()::timestamp(0), id_situacao = :situacao, "
                              "  valor_juros = :juros, valor_total = :total, valor_desconto = :desconto, "
                              "  valor_acrescimo = :acrescimo where id_creceber = :id and id_empresa = :emp"),
               {{QStringLiteral("usuario"), RecProj.iUsuario},
                {QStringLiteral("observacao"), p.observacao.left(150)},
                {QStringLiteral("pago"), soma},
                {QStringLiteral("situacao"), centavosReceber(soma) == centavosReceber(devido) ? kPaga : kAberta},
                {QStringLiteral("juros"), p.juros},
                {QStringLiteral("total"), devido},
                {QStringLiteral("desconto"), p.desconto},
                {QStringLiteral("acrescimo"), p.acrescimo},
                {QStringLiteral("id"), p.id_creceber},
                {QStringLiteral("emp"), RecProj.iEmp}});
        // The register receives the whole payment, interest and surcharge included, and the line
        // carries the key of the instalment it belongs to.
        CaixaItem entrada;
        entrada.id_caixa = id_caixa;
        entrada.id_formapgto = id_formapgto;
        entrada.valor = roundCents(p.pagamento);
        entrada.tipo_mov = QStringLiteral("E");
        entrada.obs = p.observacao;
        entrada.classificacao_mov = classificacao_caixa::kOutroCredito;
        entrada.id_creceber = p.id_creceber;
        entrada.id_usuario = RecProj.iUsuario;
        InserirCaixaItem(entrada);
        const double movimento = roundCents(quitadoDepois - quitadoAntes);
        // The direction is in the movement type, so the value goes in without its sign: "E" when
        // the settled amount grew, "S" when it shrank, and no movement when it stayed the same.
        // When a receipt of 105.00 raises the settled amount from 0.00 to 100.00, the register
        // gets 105.00 and the account 100.00.
        if (movimento != 0) {
            MovimentoContaCliente credito;
            credito.id_empresa = RecProj.iEmp;
            credito.id_cliente = p.id_cliente;
            credito.id_usuario = RecProj.iUsuario;
            credito.valor = std::abs(movimento);
            credito.tipo_movimento = movimento > 0 ? QStringLiteral("E") : QStringLiteral("S");
            credito.observacao = QStringLiteral("Pagamento de conta ");
            InserirMovimentoContaCliente(credito);
        }
        ++recebidas;
    }
    transacao.commit();
    return recebidas;
}

// Collects what both receipt layouts print. Null columns come as empty text, and a company or
// customer that isn't found leaves its fields at their defaults. The payment date is the server's
// time at this call, so it should be made right after the payment.
DadosRecibo CarregaDadosRecibo(int id_cliente, const QString& forma_pagamento)
{
    DadosRecibo d;
    db::Connection& c = db::mainConnection();
    const db::Result e = c.exec(
        QStringLiteral("select coalesce(emp_003, ''), coalesce(emp_004, ''), coalesce(cep_004, ''), coalesce(emp_007, ''), "
                       "  coalesce(cep_003, ''), coalesce(emp_013, ''), now()::timestamp(0) from empresas where emp_001 = :emp"),
        {{QStringLiteral("emp"), RecProj.iEmp}});
    if (e.rowCount()) {
        d.fantasia = e.text(0, 0);
        d.cnpj = e.text(0, 1);
        d.endereco = e.text(0, 2);
        d.numero = e.text(0, 3);
        d.bairro = e.text(0, 4);
        d.fone = e.text(0, 5);
        d.data = e.value(0, 6).toDateTime();
    }
    // In PostgreSQL concat treats a null as empty where the || operator would make the whole
    // address null; trim then removes the blank left when one part is missing.
    const db::Result cl = c.exec(
        QStringLiteral("select coalesce(cli_002, ''), trim(concat(cep_004, ' ', cli_008)), coalesce(cep_003, ''), "
                       "  coalesce(cidade_desc, ''), coalesce(cli_012, ''), coalesce(cli_004, '') "
                       "from clientes where cli_001 = :cliente and emp_001 = :emp"),
        {{QStringLiteral("cliente"), id_cliente}, {QStringLiteral("emp"), RecProj.iEmp}});
    if (cl.rowCount()) {
        d.cliente = cl.text(0, 0);
        d.cliente_endereco = cl.text(0, 1);
        d.cliente_bairro = cl.text(0, 2);
        d.cliente_cidade = cl.text(0, 3);
        d.cliente_fone = cl.text(0, 4);
        d.cliente_cpf = cl.text(0, 5);
    }
    d.forma_pagamento = forma_pagamento;
    d.versao = GetFileVersion(QCoreApplication::applicationFilePath());
    return d;
}

// Builds the receipt as tagged text, one printer line per list entry. Each instalment in the list
// is printed, including one with a zero payment, so the caller decides which ones to pass.
QString TextoReciboPagamento(const DadosRecibo& d, const QList<ParcelaRecebimento>& parcelas)
{
    // Gives a field a fixed width on the printer's line. The address takes 40 columns and its
    // number 8, which makes the same 48 as the district's line.
    const auto ajusta = [](const QString& texto, int largura, const QString& preenche = QStringLiteral(" ")) {
        return AcertaTexto(texto, QStringLiteral("E"), largura, preenche);
    };
    // The registers' text, once laid out: a "<" in it prints as typed.
    const auto x = [](const QString& texto) { return escpos::escaparTexto(texto); };
    QStringList l;
    l << QStringLiteral("</zera>") << QStringLiteral("<e>**RECIBO DE PAGAMENTO**</e>") << QStringLiteral("</linha_dupla>")
      << QStringLiteral("</ae>") + x(d.fantasia) << QStringLiteral("CNPJ: ") + x(ajusta(d.cnpj, 40))
      << x(ajusta(d.endereco, 40) + ajusta(d.numero, 8)) << x(ajusta(d.bairro, 48))
      << QStringLiteral("FONE: ") + x(ajusta(d.fone, 40)) << QStringLiteral("</linha_simples>")
      << QStringLiteral("Cliente:  ") + x(d.cliente) << QStringLiteral("Endereço: ") + x(d.cliente_endereco)
      << QStringLiteral("Bairro:   ") + x(d.cliente_bairro) << QStringLiteral("Cidade:   ") + x(d.cliente_cidade)
      << QStringLiteral("Telefone: ") + x(d.cliente_fone) << QStringLiteral("CPF:      ") + x(d.cliente_cpf)
      << QStringLiteral("</ae></linha_dupla>")
      << QStringLiteral("<n>Data do pagamento: ") + br::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), d.data) +
             QStringLiteral("</n>")
      << QStringLiteral("</linha_simples>") << QStringLiteral("Documento      Dt Vencimento        Valor pago");
    double total = 0;
    for (const ParcelaRecebimento& p : parcelas) {
        // Rounds each payment before adding, as RecebeParcelas does for the register, so the
        // printed total equals the sum of the cash lines.
        total += roundCents(p.pagamento);
        // The widths 15, 13 and 18 follow the caption line above, whose last caption ends at
        // column 46; changing one means changing the caption too. The document number is escaped
        // after it is padded, since characters added by the escape would otherwise count as
        // printed width.
        l << QStringLiteral("</ae>") + x(ajusta(p.documento, 15, QStringLiteral("."))) + ajusta(br::date(p.vencimento), 13) +
                 AcertaTexto(QStringLiteral("R$ ") + br::formatFloat(QStringLiteral("0.00"), p.pagamento),
                             QStringLiteral("D"), 18);
    }
    l << QStringLiteral("</linha_simples>")
      << QStringLiteral("Forma de Pgto:") + x(d.forma_pagamento) + QStringLiteral("     R$ ") +
             br::formatFloat(QStringLiteral("0.00"), roundCents(total))
      << QStringLiteral("</linha_simples>") << QStringLiteral("</ce>") << QStringLiteral("Versão ") + d.versao
      << QStringLiteral("</linha_simples>") << QString() << QString() << QStringLiteral("</corte_total>");
    return l.join(QLatin1Char('\n'));
}

// The same receipt as TextoReciboPagamento, laid out for an A4 page.
report::Document DocumentoReciboPagamento(const DadosRecibo& d, const QList<ParcelaRecebimento>& parcelas)
{
    report::Document doc(report::PageFormat::a4());
    const double largura = doc.contentWidth();
    constexpr double h = 5;
    // The field functions below are called when the document is rendered, which can be after this
    // function has returned. They share ownership of this copy and don't refer to the caller's
    // list.
    const auto linhas = std::make_shared<const QList<ParcelaRecebimento>>(parcelas);
    // Room for the title and the eleven header lines: the last starts at 8 + 10 * 5 = 58 and ends
    // at 63, inside the 65 of the band. One more line would pass the end.
    report::Band& titulo = doc.addTitle(13 * h);
    titulo.text(QRectF(0, 0, largura, 7), QStringLiteral("*** RECIBO DE PAGAMENTO ***"))
        .font(report::font(12, true))
        .align(Qt::AlignCenter);
    const QStringList cabecalho{d.fantasia,
                                d.endereco + QStringLiteral(", ") + d.numero,
                                d.bairro,
                                QStringLiteral("Fone.: ") + d.fone,
                                QStringLiteral("Data do pagamento: ") +
                                    br::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), d.data),
                                QStringLiteral("Cliente: ") + d.cliente,
                                QStringLiteral("Endereço: ") + d.cliente_endereco,
                                QStringLiteral("Bairro: ") + d.cliente_bairro,
                                QStringLiteral("Cidade: ") + d.cliente_cidade,
                                QStringLiteral("Telefone: ") + d.cliente_fone,
                                QStringLiteral("CPF: ") + d.cliente_cpf};
    for (int i = 0; i < cabecalho.size(); ++i)
        titulo.text(QRectF(0, 8 + i * h, largura, h), cabecalho[i]).font(report::font(9, i == 0 || i == 5));
    report::Band& legendas = doc.addColumnHeader(h + 1);
    // The columns start at 0, 60 and 100; the detail rows use the same rectangles, and the total
    // in the summary uses the last one, so the amounts line up.
    legendas.text(QRectF(0, 0, 60, h), QStringLiteral("Documento")).font(report::font(9, true));
    legendas.text(QRectF(60, 0, 40, h), QStringLiteral("Dt. Venc")).font(report::font(9, true));
    legendas.text(QRectF(100, 0, 40, h), QStringLiteral("Valor pago"))
        .font(report::font(9, true))
        .align(Qt::AlignRight | Qt::AlignVCenter);
    legendas.rule(h + 0.5);
    report::DetailBand& detalhe = doc.addDetail(h, int(parcelas.size()));
    detalhe.text(QRectF(0, 0, 60, h), [linhas](const report::Context& c) { return (*linhas)[c.row].documento; })
        .font(report::font(9));
    detalhe.text(QRectF(60, 0, 40, h), [linhas](const report::Context& c) { return br::date((*linhas)[c.row].vencimento); })
        .font(report::font(9));
    detalhe.text(QRectF(100, 0, 40, h),
                 [linhas](const report::Context& c) {
                     return br::formatFloat(QStringLiteral("#,##0.00"), (*linhas)[c.row].pagamento);
                 })
        .font(report::font(9))
        .align(Qt::AlignRight | Qt::AlignVCenter);
    double total = 0;
    for (const ParcelaRecebimento& p : parcelas)
        total += roundCents(p.pagamento);
    report::Band& resumo = doc.addSummary(2 * h);
    resumo.rule(0.5);
    resumo.text(QRectF(0, 1, 100, h), QStringLiteral("Forma de Pgto: ") + d.forma_pagamento).font(report::font(9, true));
    resumo.text(QRectF(100, 1, 40, h), br::formatFloat(QStringLiteral("#,##0.00"), roundCents(total)))
        .font(report::font(9, true))
        .align(Qt::AlignRight | Qt::AlignVCenter);
    return doc;
}

// Reads all the data first and then prints from memory, with one instalment query per customer.
// The three levels of customer, instalment and receipt are flattened into a single list of lines,
// because the detail band takes a row count and addresses its rows by one index.
report::Document DocumentoPagamentosReceber(const FiltroContasReceber& filtro)
{
    struct Dados {
        db::Result clientes;
        QList<db::Result> parcelas;
        db::Result recebimentos;
    };
    // Filled through d and then handed on as a pointer to const, which the field function
    // captures. That keeps the results alive until rendering and stops it from changing them.
    auto d = std::make_shared<Dados>();
    d->clientes = ConsultaClientesReceber(filtro);
    // One result is appended per customer row, so parcelas[i] belongs to row i of clientes. The
    // later loops rely on these matching positions.
    for (int l = 0; l < d->clientes.rowCount(); ++l)
        d->parcelas << ConsultaParcelasCliente(filtro, d->clientes.value(l, 0).toInt());
    d->recebimentos = ConsultaRecebimentos(filtro);
    const auto dados = std::shared_ptr<const Dados>(d);

    report::Document doc(report::PageFormat::a4());
    const double largura = doc.contentWidth();
    constexpr double h = 4.5;
    report::Band& cabecalho = doc.addPageHeader(9);
    cabecalho.text(QRectF(0, 0, largura, 6), QStringLiteral("RELATÓRIO DE CONTAS A RECEBER - PAGAMENTOS"))
        .font(report::font(11, true))
        .align(Qt::AlignCenter);
    cabecalho.rule(8);

    // One line per customer, per instalment and per receipt, in that nesting, laid flat.
    struct Linha {
        int tipo;  // 0 customer, 1 instalment, 2 receipt
        // For a customer and an instalment, a is the customer's row; b is the instalment's row
        // within that customer. For a receipt, a is the row in recebimentos and b is not used.
        int a, b;
    };
    // One customer with two instalments and three receipts among them gives 1 + 2 + 3 = 6 lines,
    // each receipt directly below its instalment.
    auto plano = std::make_shared<QList<Linha>>();
    for (int c = 0; c < dados->clientes.rowCount(); ++c) {
        plano->append({0, c, 0});
        const db::Result& ps = dados->parcelas[c];
        for (int p = 0; p < ps.rowCount(); ++p) {
            plano->append({1, c, p});
            const int id = ps.value(p, 0).toInt();
            // Goes through all the receipts for each instalment, and the order of the query keeps
            // them by receipt number. The cost grows with instalments times receipts, which
            // matters when the period is long.
            for (int r = 0; r < dados->recebimentos.rowCount(); ++r)
                if (dados->recebimentos.value(r, 1).toInt() == id)
                    plano->append({2, r, 0});
        }
    }
    const auto valor = [](double v) { return br::formatFloat(QStringLiteral("#,##0.00"), v); };
    report::DetailBand& detalhe = doc.addDetail(h, int(plano->size()));
    detalhe.text(QRectF(0, 0, largura, h), [dados, plano, valor](const report::Context& c) {
        const Linha& l = (*plano)[c.row];
        // Passing the strings in a single arg call replaces the markers in one pass. With chained
        // calls, a "%2" inside a customer's name would be taken for a marker; the same holds for
        // the description in the instalment line.
        if (l.tipo == 0)
            return QStringLiteral("%1   Limite de crédito: %2   Saldo: %3")
                .arg(dados->clientes.text(l.a, 1), valor(dados->clientes.value(l.a, 2).toDouble()),
                     valor(dados->clientes.value(l.a, 3).toDouble()));
        if (l.tipo == 1) {
            const db::Result& p = dados->parcelas[l.a];
            // Looks columns up by name, so the select list of ConsultaParcelasCliente can be
            // reordered after its first column. A renamed column has to be changed here as well.
            const auto campo = [&p](const char* nome) { return p.columnIndex(QLatin1String(nome)); };
            return QStringLiteral("    Emissão: %1  Venda: %2 %3  Valor conta: %4  Valor pago: %5  Observação: %6  "
                                  "Data pagamento: %7  Juros: %8")
                .arg(br::date(p.value(l.b, campo("data")).toDate()), p.text(l.b, campo("id_venda")),
                     p.text(l.b, campo("tipo_venda")), valor(p.value(l.b, campo("valor")).toDouble()),
                     valor(p.value(l.b, campo("valor_pago")).toDouble()), p.text(l.b, campo("descricao")),
                     TextoCampo(p, l.b, campo("data_pagamento"), FormatoColuna::DataHora),
                     valor(p.value(l.b, campo("valor_juros")).toDouble()));
        }
        // Receipt columns are read by position: 2 is the receipt number, 3 the amount and 4 its
        // date, as selected in ConsultaRecebimentos.
        const db::Result& r = dados->recebimentos;
        return QStringLiteral("        Parcela: %1   %2   %3")
            .arg(r.text(l.a, 2), valor(r.value(l.a, 3).toDouble()), br::dateTime(r.value(l.a, 4).toDateTime()));
    }).font(report::font(7)).shrinkToFit(5);

    report::Band& rodape = doc.addPageFooter(h + 1);
    rodape.rule(0);
    rodape.text(QRectF(0, 1, largura / 2, h), QStringLiteral("Página {pagina} / {paginas}")).font(report::font(7));
    // The time is turned into text while the document is being built, so each page shows the same
    // moment however late it is rendered.
    rodape.text(QRectF(largura / 2, 1, largura / 2, h), br::dateTime(environment::now()))
        .font(report::font(7))
        .align(Qt::AlignRight | Qt::AlignVCenter);
    return doc;
}

}  // namespace qvx::backoffice
