/*
 * Lists, enters, pays, reverses and cancels the bills in cpagar for one company, and sets the
 * columns of their printout. A bill is entered open; payment takes it to paid, reversal brings it
 * back to open, and cancelling starts only from open. Those three changes share one order: begin a
 * transaction, lock the rows with travaContas, check them with exigeSituacao, write, commit. The
 * Verifica functions judge values already in memory and return the first refusal as text, while
 * the writing functions throw. Payment and reversal also post to a cash session or a bank account
 * before the commit.
 */
#include "backoffice/contas/contas_pagar.h"

#include <QSet>
#include <cmath>

#include "backoffice/comum/recusa_banco.h"
#include "backoffice/comum/relatorio_contas.h"
#include "backoffice/contas/regras_contas.h"
#include "platform/brformat.h"
#include "platform/report/report_fonts.h"
#include "platform/rounding.h"
#include "shell/db/connection.h"
#include "shell/db/like_pattern.h"
#include "shell/postings/caixa_item.h"
#include "shell/postings/conta_corrente.h"
#include "shell/rec_proj.h"
#include "shell/situacoes.h"

namespace qvx::backoffice {
namespace {

using namespace situacao_conta;

// The position in this list is the code stored in cpagar.especie: 0 is "Boleto", 2 is "Cheque", 7
// is "Promissória". New kinds go at the end, since inserting or reordering would rename the bills
// already stored.
const QStringList kEspecies{QStringLiteral("Boleto"),       QStringLiteral("Cartão"),   QStringLiteral("Cheque"),
                            QStringLiteral("Crediário"),    QStringLiteral("Débito Conta"),
                            QStringLiteral("Duplicata"),    QStringLiteral("Nota avulsa"),
                            QStringLiteral("Promissória")};

const QString kNenhumItem = QStringLiteral("Nenhum item selecionado!");
const QString kAlteradaOutroTerminal =
    QStringLiteral("Uma das contas selecionadas foi alterada em outro terminal. Atualize a lista e tente novamente.");

// The kinds' texts as a case over the stored code, each text bound.
QString sqlEspecie(db::Params& params)
{
    // The caller must run the SQL with this same `params`, which receives the texts the fragment
    // names. For i = 2 it adds "when 2 then :especie_2::text"; a null or unlisted code reaches the
    // else.
    QString sql = QStringLiteral("case cp.especie");
    for (int i = 0; i < kEspecies.size(); ++i) {
        sql += QStringLiteral(" when %1 then :especie_%1::text").arg(i);
        params.set(QStringLiteral("especie_%1").arg(i), kEspecies[i]);
    }
    params.set(QStringLiteral("especie_outra"), QStringLiteral("Não informado"));
    return sql + QStringLiteral(" else :especie_outra::text end");
}

QString listaIds(const QList<int>& ids)
{
    // Writes a PostgreSQL array literal, so one bound parameter carries any number of ids: 12 and
    // 15 become "{12,15}", and an empty list becomes "{}", which matches no row.
    QStringList partes;
    for (int id : ids)
        partes << QString::number(id);
    return QLatin1Char('{') + partes.join(QLatin1Char(',')) + QLatin1Char('}');
}

// The chosen rows of the login company, locked until the transaction ends.
db::Result travaContas(db::Connection& c, const QList<int>& ids)
{
    // Callers read this result by position: 0 id, 1 state, 2 cash session, 3 cash line, 4 bank
    // movement, 5 document, 6 value, 7 discount, 8 surcharge. A change to the select list must be
    // carried to each of them. Ordering by id makes overlapping selections take their locks in the
    // same order, which keeps two terminals from blocking each other. An id of another company
    // returns no row and is caught by the count in exigeSituacao.
    return c.exec(QStringLiteral("select id_cpagar, id_situacao, id_caixa, itemcaixaitem, id_movimentocc, "
                                 "  coalesce(documento, '') as documento, valor, coalesce(valor_desconto, 0), "
                                 "  coalesce(valor_acrescimo, 0) "
                                 "from cpagar where id_empresa = :emp and id_cpagar = any(:ids::int[]) "
                                 "order by id_cpagar for update"),
                  {{QStringLiteral("emp"), RecProj.iEmp}, {QStringLiteral("ids"), listaIds(ids)}});
}

// Every chosen row exists and stands in `situacao`, else the refusal.
void exigeSituacao(const db::Result& linhas, const QList<int>& ids, int situacao)
{
    if (ids.isEmpty())
        throw ErroContas(kNenhumItem);
    // Compares with the distinct ids because a repeated id still returns one row: 5, 5, 7 expects
    // two rows. Fewer rows means that a bill is gone or belongs to another company.
    if (linhas.rowCount() != QSet<int>(ids.begin(), ids.end()).size())
        throw ErroContas(kAlteradaOutroTerminal);
    // The rows are already locked, so a state that passes here cannot be changed by another
    // transaction before this one ends.
    for (int l = 0; l < linhas.rowCount(); ++l)
        if (linhas.value(l, 1).toInt() != situacao)
            throw ErroContas(kAlteradaOutroTerminal);
}

// Every row still holds the figures its payment was opened with, else the refusal.
void exigeValoresAbertos(const db::Result& linhas, const QList<PagamentoContaPagar>& pagamentos)
{
    for (const PagamentoContaPagar& p : pagamentos) {
        // A payment that carries no opening figures has nothing to compare and is accepted as it
        // is.
        if (!p.aberta)
            continue;
        for (int l = 0; l < linhas.rowCount(); ++l) {
            if (linhas.value(l, 0).toInt() != p.id_cpagar)
                continue;
            // Positions 6, 7 and 8 of travaContas. The query turns a null discount or surcharge
            // into 0, so null and zero compare as equal.
            const ValoresAbertura atual{linhas.value(l, 6).toDouble(), linhas.value(l, 7).toDouble(),
                                        linhas.value(l, 8).toDouble()};
            // One changed bill stops the whole batch, before anything is posted. The message names
            // the bill by its document, or by its id when the document is empty.
            if (!MesmosValores(atual, *p.aberta))
                throw ErroContas(QStringLiteral("A conta %1 foi alterada em outro terminal depois de aberto o "
                                                "pagamento: agora vale %2, com desconto de %3 e acréscimo de %4. "
                                                "Nada foi pago; abra o pagamento novamente.")
                                     .arg(linhas.text(l, 5).isEmpty() ? linhas.text(l, 0) : linhas.text(l, 5),
                                          br::money(atual.valor), br::money(atual.desconto),
                                          br::money(atual.acrescimo)));
        }
    }
}

// An invalid date becomes null here; the current time itself is filled in by the coalesce of the
// update in PagaContasPagar.
QVariant dataOuAgora(const QDateTime& data) { return data.isValid() ? QVariant(data) : QVariant(); }

}  // namespace

QString TextoEspecie(int especie)
{
    // The range test keeps an unknown code from indexing past the list. The fallback is the same
    // text the SQL built by sqlEspecie gives, so screen and query agree.
    return especie >= 0 && especie < kEspecies.size() ? kEspecies[especie] : QStringLiteral("Não informado");
}

const QStringList& EspeciesContasPagar() { return kEspecies; }

QString TextoData(FiltroContasPagar::Data data)
{
    switch (data) {
    case FiltroContasPagar::Data::Lancamento: return QStringLiteral("Lançamento");
    case FiltroContasPagar::Data::Vencimento: return QStringLiteral("Vencimento");
    case FiltroContasPagar::Data::Pagamento: return QStringLiteral("Pagamento");
    case FiltroContasPagar::Data::Cancelamento: return QStringLiteral("Cancelamento");
    }
    // Reached only by a value outside the enum; the switch has no default, so a compiler can warn
    // when a new case is left out.
    return {};
}

QString TextoSituacao(FiltroContasPagar::Situacao situacao)
{
    switch (situacao) {
    case FiltroContasPagar::Situacao::NaoPagas: return QStringLiteral("Não Pagas");
    case FiltroContasPagar::Situacao::Vencidas: return QStringLiteral("Vencidas");
    case FiltroContasPagar::Situacao::Pagas: return QStringLiteral("Pagas");
    case FiltroContasPagar::Situacao::Canceladas: return QStringLiteral("Canceladas");
    case FiltroContasPagar::Situacao::Todas: return QStringLiteral("Todas");
    }
    return {};
}

db::Result ConsultaContasPagar(const FiltroContasPagar& f)
{
    // The three states are bound whatever the filter, because the cod_status_pag case in the
    // select uses them all.
    db::Params params{{QStringLiteral("emp"), RecProj.iEmp},
                      {QStringLiteral("aberta"), kAberta},
                      {QStringLiteral("paga"), kPaga},
                      {QStringLiteral("cancelada"), kCancelada}};
    // cod_status_pag sums up state and due date in one number: 0 paid, 4 cancelled, 1 open and due
    // before today, 2 open and due today, 3 the rest. An open bill due yesterday gives 1, and the
    // same bill once paid gives 0 whatever its due date.
    QString sql = QStringLiteral(
        "select cp.id_cpagar, cp.data, cp.data_vencimento, cp.nota, cp.documento, cp.descricao, cp.valor, "
        "  cp.valor_nota, coalesce(cp.valor_desconto, 0) as valor_desconto, "
        "  coalesce(cp.valor_acrescimo, 0) as valor_acrescimo, cp.valor_pago, cp.data_pagamento, "
        "  cp.data_cancelamento, cp.id_situacao, cp.id_caixa, cp.itemcaixaitem, cp.id_movimentocc, cp.especie, "
        "  cp.parcela_nota, cp.id_fornecedor, f.nome_fantasia as fornecedor, cp.id_conta, c.descricao as conta, "
        "  uc.usu_002 as usuario_cadastro, up.usu_002 as usuario_pagamento, ux.usu_002 as usuario_cancelamento, "
        "  case when cp.id_situacao = :paga then 0 when cp.id_situacao = :cancelada then 4 "
        "       when cp.id_situacao = :aberta and cp.data_vencimento < now()::date then 1 "
        "       when cp.id_situacao = :aberta and cp.data_vencimento = now()::date then 2 else 3 end "
        "    as cod_status_pag, ");
    // Supplier and account are inner joins matched on company too, so a bill without either is not
    // listed. The users are left joins, since an open bill has no paying or cancelling user. The
    // where clause already holds the company, which lets each filter below just append " and ...".
    sql += sqlEspecie(params) + QStringLiteral(
        " as especie_desc "
        "from cpagar cp "
        "join fornecedor f on f.id_fornecedor = cp.id_fornecedor and f.id_empresa = cp.id_empresa "
        "join conta c on c.id_conta = cp.id_conta and c.id_empresa = cp.id_empresa "
        "left join usuarios uc on uc.usu_001 = cp.id_usuario "
        "left join usuarios up on up.usu_001 = cp.id_usuario_pagamento "
        "left join usuarios ux on ux.usu_001 = cp.id_usuario_cancelamento "
        "where cp.id_empresa = :emp");
    if (f.intervalo) {
        // Indexed by the numeric value of FiltroContasPagar::Data, so this order must follow the
        // enum's. The column name is joined into the SQL because a name cannot be bound; it comes
        // only from this fixed list, never from typed text.
        static const char* const colunas[] = {"cp.data", "cp.data_vencimento", "cp.data_pagamento",
                                              "cp.data_cancelamento"};
        sql += QStringLiteral(" and %1 between :inicio and :fim").arg(QLatin1String(colunas[int(f.data)]));
        params.set(QStringLiteral("inicio"), QDateTime(f.inicio, QTime(0, 0)));
        params.set(QStringLiteral("fim"), QDateTime(f.fim.addDays(1), QTime(0, 0)));
    }
    // Text made only of spaces counts as no text filter.
    const QString texto = f.texto.trimmed();
    if (!texto.isEmpty()) {
        switch (f.tipo_texto) {
        case FiltroContasPagar::Texto::Nota:
            sql += QStringLiteral(" and cp.nota = :nota");
            // Text that is not a valid note number searches for note 0, so the filter stays in
            // force instead of being dropped and listing every bill.
            params.set(QStringLiteral("nota"), NumeroNota(texto).value_or(0));
            break;
        case FiltroContasPagar::Texto::Documento:
            sql += QStringLiteral(" and cp.documento like :texto");
            params.set(QStringLiteral("texto"), db::likePattern(texto, db::LikeMatch::Contains));
            break;
        case FiltroContasPagar::Texto::Historico:
            sql += QStringLiteral(" and cp.descricao like :texto");
            params.set(QStringLiteral("texto"), db::likePattern(texto, db::LikeMatch::Contains));
            break;
        }
    }
    switch (f.situacao) {
    case FiltroContasPagar::Situacao::NaoPagas: sql += QStringLiteral(" and cp.id_situacao = :aberta"); break;
    case FiltroContasPagar::Situacao::Vencidas:
        sql += QStringLiteral(" and cp.id_situacao = :aberta and cp.data_vencimento <= now()");
        break;
    case FiltroContasPagar::Situacao::Pagas: sql += QStringLiteral(" and cp.id_situacao = :paga"); break;
    case FiltroContasPagar::Situacao::Canceladas: sql += QStringLiteral(" and cp.id_situacao = :cancelada"); break;
    // Adds no condition, so open, paid and cancelled bills come together.
    case FiltroContasPagar::Situacao::Todas: break;
    }
    // Zero or a negative id means any supplier; the account filter below follows the same rule.
    if (f.id_fornecedor > 0) {
        sql += QStringLiteral(" and cp.id_fornecedor = :fornecedor");
        params.set(QStringLiteral("fornecedor"), f.id_fornecedor);
    }
    if (f.id_conta > 0) {
        sql += QStringLiteral(" and cp.id_conta = :conta");
        params.set(QStringLiteral("conta"), f.id_conta);
    }
    // The id breaks ties between bills due on the same date, so the rows keep the same order each
    // time the list is refreshed.
    sql += QStringLiteral(" order by cp.data_vencimento, cp.id_cpagar");
    return db::mainConnection().exec(sql, params);
}

QString DescricaoFiltroContasPagar(const FiltroContasPagar& f)
{
    if (f.intervalo)
        return QStringLiteral("Situação: %1 | Período de %2: %3 a %4")
            .arg(TextoSituacao(f.situacao), TextoData(f.data), br::date(f.inicio), br::date(f.fim));
    return QStringLiteral("Situação: %1 | Período de %2: TODOS").arg(TextoSituacao(f.situacao), TextoData(f.data));
}

std::optional<QString> VerificaInclusaoContasPagar(const ContaPagarNova& conta, const QString& nota,
                                                   const QList<ParcelaContaPagar>& parcelas)
{
    // The checks run in a fixed order and the first failure is the one reported; nullopt means the
    // entry may be saved. Nothing is read from the database here.
    if (parcelas.isEmpty())
        return QStringLiteral("Não foi gerada nenhuma parcela!");
    if (conta.id_fornecedor <= 0)
        return QStringLiteral("Não foi informado o fornecedor!");
    if (conta.id_conta <= 0)
        return QStringLiteral("Não foi informada a conta!");
    if (nota.trimmed().isEmpty())
        return QStringLiteral("Não foi informado o número da nota!");
    QList<double> valores;
    for (const ParcelaContaPagar& p : parcelas)
        valores << p.valor;
    // The instalments must add up to the note's value before each is looked at, so a wrong total
    // is reported ahead of a zero instalment or a missing due date.
    if (!SomaParcelasConfere(valores, conta.valor_nota))
        return QStringLiteral("O valor informado é diferente do total das parcelas!");
    for (const ParcelaContaPagar& p : parcelas) {
        // Rounding first catches amounts that would vanish in cents: 0.004 becomes 0.00 and is
        // refused. Negative amounts are refused by the same test.
        if (roundCents(p.valor) <= 0)
            return QStringLiteral("Foi informada parcela de valor zero!");
        if (!p.vencimento.isValid())
            return QStringLiteral("Foi informada parcela sem data de vencimento!");
    }
    // `nota` is the text as typed, already known not to be blank; here it must also parse as a
    // number, since the bill stores a numeric note.
    if (!NumeroNota(nota))
        return QStringLiteral("O número da nota \"%1\" não é um número inteiro válido!").arg(nota.trimmed());
    return std::nullopt;
}

QList<int> InsereContasPagar(const ContaPagarNova& conta, const QList<ParcelaContaPagar>& parcelas)
{
    // Declared outside the try so that the handler can tell which instalment was being written. It
    // stays null if the failure comes before the first one, and it points into `parcelas`, which
    // outlives the call.
    const ParcelaContaPagar* gravando = nullptr;
    try {
        db::Connection& c = db::mainConnection();
        // One transaction covers all the instalments: an insert that fails leaves the loop before
        // the commit, so no part of the note is committed alone. The entry rules are not checked
        // again here; VerificaInclusaoContasPagar has to run first.
        db::Transaction transacao(c);
        QList<int> ids;
        for (const ParcelaContaPagar& p : parcelas) {
            gravando = &p;
            // Each bill starts open with nothing paid. An invalid entry date is bound as null and
            // becomes the server's current time. Descriptions are cut to 150 characters and
            // documents to 40, so a document of 45 characters keeps its first 40.
            const db::Result r = c.exec(
                QStringLiteral("insert into cpagar (id_empresa, id_fornecedor, data, id_conta, nota, valor_nota, descricao, "
                               "  valor, data_vencimento, documento, especie, parcela_nota, id_usuario, valor_pago, "
                               "  id_situacao) "
                               "values (:emp, :fornecedor, coalesce(:data::timestamp, now()::timestamp(0)), :conta, :nota, "
                               "  :valor_nota, :descricao, :valor, :vencimento, :documento, :especie, :parcela, "
                               "  :usuario, 0, :aberta) returning id_cpagar"),
                {{QStringLiteral("emp"), RecProj.iEmp},
                 {QStringLiteral("fornecedor"), conta.id_fornecedor},
                 {QStringLiteral("data"), conta.data.isValid() ? QVariant(QDateTime(conta.data, QTime(0, 0))) : QVariant()},
                 {QStringLiteral("conta"), conta.id_conta},
                 {QStringLiteral("nota"), conta.nota},
                 {QStringLiteral("valor_nota"), conta.valor_nota},
                 {QStringLiteral("descricao"), p.descricao.left(150)},
                 {QStringLiteral("valor"), p.valor},
                 {QStringLiteral("vencimento"), p.vencimento},
                 {QStringLiteral("documento"), p.documento.left(40)},
                 {QStringLiteral("especie"), p.especie},
                 {QStringLiteral("parcela"), p.numero},
                 {QStringLiteral("usuario"), conta.id_usuario},
                 {QStringLiteral("aberta"), kAberta}});
            // The new ids are collected in the order of the instalments, so ids[0] belongs to the
            // first of `parcelas`.
            ids << r.value(0, 0).toInt();
        }
        transacao.commit();
        return ids;
    } catch (const db::DbError& e) {
        // what the entry form and the invoice typed, as their fields name it
        QList<CampoGravado> campos{{QStringLiteral("valor_nota"), QStringLiteral("Valor"), conta.valor_nota},
                                   {QStringLiteral("nota"), QStringLiteral("Nota"), conta.nota}};
        if (gravando) {  // the instalment the server refused
            const ParcelaContaPagar& p = *gravando;
            const QString parcela = QStringLiteral(" da parcela %1").arg(p.numero);
            // The instalment number goes into the label, giving for example "Valor da parcela 3".
            // The texts are cut just as in the insert, so the message works with the values that
            // were sent.
            campos << CampoGravado{QStringLiteral("valor"), QStringLiteral("Valor") + parcela, p.valor}
                   << CampoGravado{QStringLiteral("documento"), QStringLiteral("Documento") + parcela, p.documento.left(40)}
                   << CampoGravado{QStringLiteral("descricao"), QStringLiteral("Histórico") + parcela,
                                   p.descricao.left(150)};
        }
        RelancaRecusaBanco(db::mainConnection(), e, QStringLiteral("cpagar"), campos);
    }
}

void PagaContasPagar(const PagamentoContas& p)
{
    QList<int> ids;
    for (const PagamentoContaPagar& l : p.linhas)
        ids << l.id_cpagar;
    db::Connection& c = db::mainConnection();
    db::Transaction transacao(c);
    // Locking comes before any check: what is verified below then stays true until the commit, and
    // another terminal paying the same bill has to wait.
    const db::Result travadas = travaContas(c, ids);
    exigeSituacao(travadas, ids, kAberta);
    exigeValoresAbertos(travadas, p.linhas);
    if (p.rota == RotaPagamento::Caixa) {
        // The drawer pays only what it holds of the form paid with (cash: the drawer's cash,
        // read after the session's lock as every outflow reads it), so two payments at once
        // cannot both take the same money; a session closed meanwhile takes no line.
        double pago = 0;
        // Each line is rounded before adding, because that is how it is posted below. Two payments
        // of 10.004 add up to 20.00, the sum of their postings, and not to 20.01.
        for (const PagamentoContaPagar& l : p.linhas)
            pago += roundCents(l.valor_pago);
        // An empty result means the session is not open, which is different from an open session
        // holding zero.
        const std::optional<double> dinheiro = TravaDinheiroCaixa(c, RecProj.iEmp, p.id_caixa);
        if (!dinheiro)
            throw CaixaNaoAberto();
        const db::Params sessao{{QStringLiteral("caixa"), p.id_caixa},
                                {QStringLiteral("emp"), RecProj.iEmp},
                                {QStringLiteral("forma"), p.id_formapgto},
                                {QStringLiteral("dinheiro"), *dinheiro}};
        // For a form with sfi_codigo = 1 the balance is the amount just read under the lock; for
        // others it is the session's lines of that form, 'E' added and the rest subtracted, so 100
        // in and 30 out leave 70. The aggregates without group by return one row even when the
        // form does not exist, which is why row 0 can be read without a test.
        const db::Result saldo = c.exec(
            QStringLiteral("with forma as (select coalesce(max(for_002), '') as nome, coalesce(bool_or(sfi_codigo = 1), false)"
                           "  as dinheiro from formapgto where for_001 = :forma and emp_001 = :emp)"
                           " select case when forma.dinheiro then :dinheiro::numeric"
                           "   else (select coalesce(sum(case when ci.tipo_movimento = 'E' then ci.valor else -ci.valor end), 0)"
                           "           from caixaitem ci"
                           "          where ci.id_caixa = :caixa and ci.id_empresa = :emp"
                           "            and ci.id_formapgto = :forma) end,"
                           "        forma.nome from forma"),
            sessao);
        const double disponivel = saldo.value(0, 0).toDouble();
        // Compared in whole cents, since sums of doubles drift: 0.1 + 0.2 is slightly above 0.3,
        // yet both give 30 cents. Paying exactly what is available is allowed.
        if (std::llround(pago * 100) > std::llround(disponivel * 100))
            throw ErroContas(QStringLiteral("O caixa não tem saldo para este pagamento!\r\n"
                                            "Saldo do caixa em %1: %2\r\nValor do pagamento: %3")
                                 .arg(saldo.text(0, 1), br::money(disponivel), br::money(roundCents(pago))));
    }
    for (const PagamentoContaPagar& l : p.linhas) {
        // These start null and only the chosen route fills its own, so the update writes null in
        // the links of the other route. EstornaContasPagar depends on this: a bill without a cash
        // session is taken as paid by bank.
        QVariant caixa, item, movimento;
        if (p.rota == RotaPagamento::Caixa) {
            CaixaItem linha;
            linha.id_caixa = p.id_caixa;
            linha.id_formapgto = p.id_formapgto;
            // The amount is posted positive; the "S" in tipo_mov is what makes the balance query
            // above subtract it.
            linha.valor = roundCents(l.valor_pago);
            linha.tipo_mov = QStringLiteral("S");
            linha.obs = p.observacao;
            linha.classificacao_mov = classificacao_caixa::kOutroDebito;
            linha.id_cpagar = l.id_cpagar;
            linha.id_usuario = p.id_usuario;
            // The line's number within the session is kept with the bill, because a reversal needs
            // both session and number to find it.
            item = InserirCaixaItem(linha);
            caixa = p.id_caixa;
        } else {
            MovimentoContaCorrente m;
            m.id_empresa = RecProj.iEmp;
            m.id_contacorrente = p.id_contacorrente;
            m.id_usuario = p.id_usuario;
            m.valor = roundCents(l.valor_pago);
            m.tipo_movimento = QStringLiteral("S");
            m.observacao = p.observacao;
            m.data = l.data_pagamento;
            m.id_cpagar = l.id_cpagar;
            // The returned movement is stored in the bill, and the reversal looks it up to learn
            // the account and the amount.
            movimento = InserirMovimentoContaCorrente(m);
        }
        // Runs after the posting because it stores the posting's keys. The account and description
        // may have been changed in the payment and are saved with it; `valor`, the bill's own
        // amount, is left alone, and the difference shows in discount, surcharge and amount paid.
        c.exec(QStringLiteral("update cpagar set id_conta = :conta, descricao = :descricao, valor_desconto = :desconto, "
                              "  valor_acrescimo = :acrescimo, valor_pago = :pago, "
                              "  data_pagamento = coalesce(:data::timestamp, now()::timestamp(0)), "
                              "  id_situacao = :paga, id_usuario_pagamento = :usuario, id_caixa = :caixa, "
                              "  itemcaixaitem = :item, id_movimentocc = :movimento "
                              "where id_cpagar = :id and id_empresa = :emp"),
               {{QStringLiteral("conta"), l.id_conta},
                {QStringLiteral("descricao"), l.descricao.left(150)},
                {QStringLiteral("desconto"), roundCents(l.desconto)},
                {QStringLiteral("acrescimo"), roundCents(l.acrescimo)},
                {QStringLiteral("pago"), roundCents(l.valor_pago)},
                {QStringLiteral("data"), dataOuAgora(l.data_pagamento)},
                {QStringLiteral("paga"), kPaga},
                {QStringLiteral("usuario"), p.id_usuario},
                {QStringLiteral("caixa"), caixa},
                {QStringLiteral("item"), item},
                {QStringLiteral("movimento"), movimento},
                {QStringLiteral("id"), l.id_cpagar},
                {QStringLiteral("emp"), RecProj.iEmp}});
    }
    // Reached only when every line has its posting and its update; an exception in any of them
    // leaves before this point.
    transacao.commit();
}

std::optional<QString> VerificaEstornoContasPagar(const QList<int>& situacoes, const QList<int>& caixas,
                                                  int id_caixa_aberto)
{
    // A mixed selection is refused as a whole, and an open bill is reported ahead of a cancelled
    // one. The empty selection can be tested last because contains is false on an empty list.
    if (situacoes.contains(kAberta))
        return QStringLiteral("Não é possivel estornar a(s) conta(s) pois uma conta não paga foi selecionada!");
    if (situacoes.contains(kCancelada))
        return QStringLiteral("Não é possivel estornar a(s) conta(s) pois uma conta cancelada foi selecionada!");
    if (situacoes.isEmpty())
        return kNenhumItem;
    // A session of 0 in `caixas` marks a payment by bank, which can be reversed with no session
    // open. Only a bill paid from a cash session needs one open: with none open, sessions 0 and 0
    // pass, while 0 and 12 are refused.
    if (id_caixa_aberto == 0)
        for (int caixa : caixas)
            if (caixa > 0)
                return QStringLiteral("Não é possivel estornar a(s) conta(s) pois o método de pagamento selecionado "
                                      "de uma das conta foi CAIXA e não existe caixa aberto para receber o estorno!");
    return std::nullopt;
}

void EstornaContasPagar(const QList<int>& ids, int id_usuario, int id_caixa_aberto)
{
    db::Connection& c = db::mainConnection();
    db::Transaction transacao(c);
    const db::Result linhas = travaContas(c, ids);
    // A bill reversed meanwhile is open again and fails here, so its payment is not given back a
    // second time.
    exigeSituacao(linhas, ids, kPaga);
    QList<int> caixas;
    // A null session reads as 0, the value VerificaEstornoContasPagar takes for a bank payment.
    for (int l = 0; l < linhas.rowCount(); ++l)
        caixas << linhas.value(l, 2).toInt();
    // The states are passed as all paid because exigeSituacao has just proved it; what is left to
    // refuse is a cash payment with no session open.
    if (const auto recusa = VerificaEstornoContasPagar(QList<int>(linhas.rowCount(), kPaga), caixas, id_caixa_aberto))
        throw ErroContas(*recusa);
    for (int l = 0; l < linhas.rowCount(); ++l) {
        const int id = linhas.value(l, 0).toInt();
        const int caixa = linhas.value(l, 2).toInt();
        const int item = linhas.value(l, 3).toInt();
        const QString observacao = QStringLiteral("Estorno de conta a pagar %1").arg(linhas.text(l, 5));
        if (caixa == 0) {
            // Account and amount come from the movement that was posted, so the entry that
            // reverses it mirrors it exactly.
            const db::Result mov = c.exec(
                QStringLiteral("select id_contacorrente, valor from movimentocontacorrente "
                               "where id_movimento = :mov and id_empresa = :emp"),
                {{QStringLiteral("mov"), linhas.value(l, 4)}, {QStringLiteral("emp"), RecProj.iEmp}});
            if (mov.rowCount() == 0)
                throw ErroContas(QStringLiteral("O movimento bancário do pagamento da conta %1 não foi encontrado!")
                                     .arg(linhas.text(l, 5)));
            // The original movement is not touched: a new "E" entry of the same amount balances
            // its "S", and both remain in the account's history.
            MovimentoContaCorrente m;
            m.id_empresa = RecProj.iEmp;
            m.id_contacorrente = mov.value(0, 0).toInt();
            m.id_usuario = id_usuario;
            m.valor = mov.value(0, 1).toDouble();
            m.tipo_movimento = QStringLiteral("E");
            m.observacao = observacao;
            m.id_cpagar = id;
            InserirMovimentoContaCorrente(m);
        } else {
            // One reversal routine for both sessions: it marks the line it answers, so the
            // line is never reversed twice whichever path comes to it.
            const bool outroCaixa = caixa != id_caixa_aberto;
            // The open session, the user and the note are passed only when the payment came from
            // another session; zeros and an empty text stand for the same session. A false result
            // throws, which leaves before the commit and abandons the whole batch.
            if (!EstornoCaixaItem(caixa, item, RecProj.iEmp, outroCaixa ? id_usuario : 0,
                                  outroCaixa ? id_caixa_aberto : 0, outroCaixa ? observacao : QString()))
                throw ErroContas(QStringLiteral("Não foi possível estornar o movimento %1 do caixa %2!")
                                     .arg(item).arg(caixa));
        }
        // Clears the links, dates and amounts of the payment along with the state, so the bill can
        // go through PagaContasPagar again like one never paid. `valor` is kept.
        c.exec(QStringLiteral("update cpagar set id_situacao = :aberta, id_caixa = null, itemcaixaitem = null, "
                              "  id_movimentocc = null, data_pagamento = null, id_usuario_pagamento = null, "
                              "  valor_pago = 0, valor_desconto = 0, valor_acrescimo = 0 "
                              "where id_cpagar = :id and id_empresa = :emp"),
               {{QStringLiteral("aberta"), kAberta}, {QStringLiteral("id"), id}, {QStringLiteral("emp"), RecProj.iEmp}});
    }
    transacao.commit();
}

std::optional<QString> VerificaCancelamentoContasPagar(const QList<int>& situacoes)
{
    // Only open bills can be cancelled; a paid one has to be reversed first, which returns its
    // money to the session or account.
    if (situacoes.contains(kPaga))
        return QStringLiteral("Não é possivel excluir a(s) conta(s) pois uma conta paga foi selecionada!");
    if (situacoes.contains(kCancelada))
        return QStringLiteral("Não é possivel excluir a(s) conta(s) pois uma conta já cancelada foi selecionada!");
    if (situacoes.isEmpty())
        return kNenhumItem;
    return std::nullopt;
}

int CancelaContasPagar(const QList<int>& ids, int id_usuario)
{
    db::Connection& c = db::mainConnection();
    db::Transaction transacao(c);
    // The rows returned are needed only for the check, but their locks last until the transaction
    // ends, so the update below meets the same open bills.
    exigeSituacao(travaContas(c, ids), ids, kAberta);
    // The bills are marked with the date and user of the cancellation and stay in the table, where
    // the "Canceladas" filter finds them.
    const db::Result r = c.exec(
        QStringLiteral("update cpagar set id_situacao = :cancelada, data_cancelamento = now()::timestamp(0), "
                       "  id_usuario_cancelamento = :usuario "
                       "where id_empresa = :emp and id_cpagar = any(:ids::int[]) and id_situacao = :aberta"),
        {{QStringLiteral("cancelada"), kCancelada},
         {QStringLiteral("usuario"), id_usuario},
         {QStringLiteral("emp"), RecProj.iEmp},
         {QStringLiteral("ids"), listaIds(ids)},
         {QStringLiteral("aberta"), kAberta}});
    transacao.commit();
    // Counts the bills and not the ids given, so a repeated id counts once.
    return r.rowsAffected();
}

report::Document DocumentoContasPagar(const db::Result& contas, const QString& sInfoFiltro)
{
    // The second text of each entry must match a column name or alias of ConsultaContasPagar, such
    // as `fornecedor` for the trade name; one that does not match prints blank. The widths add up
    // to 190 mm, so widening a column means taking the space from another. Only the two money
    // columns are summed.
    const QList<ColunaRelatorio> colunas{
        {QStringLiteral("EMISSAO"), QStringLiteral("data"), 20, FormatoColuna::Data},
        {QStringLiteral("VENCIMENTO"), QStringLiteral("data_vencimento"), 22, FormatoColuna::Data},
        {QStringLiteral("NOTA"), QStringLiteral("nota"), 20, FormatoColuna::Texto},
        {QStringLiteral("DOC."), QStringLiteral("documento"), 22, FormatoColuna::Texto},
        {QStringLiteral("FORNECEDOR"), QStringLiteral("fornecedor"), 46, FormatoColuna::Texto},
        {QStringLiteral("VALOR"), QStringLiteral("valor"), 20, FormatoColuna::Valor, true},
        {QStringLiteral("VL. PAGO"), QStringLiteral("valor_pago"), 20, FormatoColuna::Valor, true},
        {QStringLiteral("PAGAMENTO"), QStringLiteral("data_pagamento"), 20, FormatoColuna::Data},
    };
    return DocumentoListaContas(QStringLiteral("RELATÓRIO DE CONTAS A PAGAR"), sInfoFiltro, contas, colunas);
}

}  // namespace qvx::backoffice
