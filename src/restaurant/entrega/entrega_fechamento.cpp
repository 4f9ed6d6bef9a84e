/*
 * Reads a delivery order, its announced payment plan and its drivers, decides whether a payment or
 * a store credit may pass, and records the announcement and the finishing. The amounts leave the
 * database in the summary, become a ValoresFechamentoMesa, go through the payment check and end in
 * GravaFechamentoMesa, to which FinalizaEntrega presents the order as a table's closing.
 * GravaAnuncioEntrega writes the plan that PlanoPagamentoEntrega later reads back, with the kind
 * of payment each line had at that moment. Refusals return as optional texts for the caller to
 * show, except in VerificaFiadoEntrega, which talks to the user itself. An order already out of a
 * delivery's states raises VendaJaEncerrada instead.
 */
#include "restaurant/entrega/entrega_fechamento.h"

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "sales/fechamento/gravacao_fechamento.h"
#include "sales/fila_producao.h"
#include "sales/venda.h"
#include "shell/db/connection.h"
#include "shell/postings/conta_cliente.h"
#include "shell/postings/valores_sql.h"
#include "shell/rec_proj.h"
#include "shell/situacao_venda.h"
#include "shell/situacoes.h"
#include "shell/users/permissoes.h"

namespace qvx::restaurante {

using namespace fechamento;
using db::Params;

namespace {

// The key shared by the sale queries below: the sale number with the login company, so a number of
// another company matches no row. Callers chain set for their further values.
Params entregaParams(int id_venda)
{
    return {{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), RecProj.iEmp}};
}

// The states a delivery is taken in and finished from: in the kitchen, on the road, scheduled.
const QString kEntregaSituacoesVivas = QStringLiteral("(6, 8, 19)");

}  // namespace

ValoresFechamentoMesa ResumoEntrega::valores() const
{
    // Nothing is paid yet, so the rest to pay is the whole total, taken last because it is
    // computed from the amounts set before it. Items of 90, a fee of 10 and a discount of 5 give a
    // discount of 5 percent.
    ValoresFechamentoMesa v;
    v.valor_venda = valor_venda;
    v.valor_tx = valor_tx;
    v.desconto = desconto;
    v.desconto_percent = PercentualDescontoEntrega(valor_venda, valor_tx, desconto);
    v.valor_restante = v.valor_total_venda();
    return v;
}

std::optional<ResumoEntrega> CarregaResumoEntrega(int id_venda, int id_caixa)
{
    // The item sums are scalar subqueries over the items in state 4, so the sale stays one row and
    // an order without such items reads 0. The left joins keep a sale with no registered customer
    // or no driver; its name and CPF then come from the sale's own columns.
    const db::Result r = db::mainConnection().exec(
        QStringLiteral(
            "select v.ven_001, coalesce(v.ven_029, v.ven_001), v.sit_001, v.ven_024, "
            "  coalesce((select sum(i.ite_005) from vendaitem i where i.ven_001 = v.ven_001 and i.emp_001 = v.emp_001 "
            "    and i.sit_001 = 4), 0), coalesce(v.ven_008, 0), coalesce(v.ven_007, 0), "
            "  coalesce(nullif(c.cli_004, ''), v.cpf_cliente), v.ven_027, coalesce(v.cli_001, 0), "
            "  coalesce(c.cli_002, v.nome_cliente), c.cli_012, c.cli_013, c.celular1, c.cep_004, c.cli_008, c.cli_009, "
            "  c.cep_003, c.cidade_desc, c.cli_007, coalesce(v.id_entregador, 0), u.usu_002, v.b_taxa_entrega, "
            "  coalesce((select sum(i.desconto) from vendaitem i where i.ven_001 = v.ven_001 "
            "    and i.emp_001 = v.emp_001 and i.sit_001 = 4), 0), "
            "  (select count(*) from vendaitem i where i.ven_001 = v.ven_001 and i.emp_001 = v.emp_001 "
            "    and i.sit_001 = 4), "
            "  coalesce(v.numero_cupom, 0), v.dat_001_1, localtimestamp "
            "from venda v "
            "left join clientes c on c.cli_001 = v.cli_001 and c.emp_001 = v.emp_001 "
            "left join usuarios u on u.usu_001 = v.id_entregador "
            "where v.ven_001 = :venda and v.emp_001 = :emp"),
        entregaParams(id_venda));
    if (!r.rowCount())
        return std::nullopt;
    ResumoEntrega s;
    // The columns are read by a running index, so these lines must stand in the order of the
    // select. A column added in the middle of one and not of the other shifts each field after it.
    int c = 0;
    s.id_venda = r.value(0, c++).toInt();
    s.nro_venda = r.value(0, c++).toInt();
    s.sit_001 = r.value(0, c++).toInt();
    s.tipo_venda = r.text(0, c++);
    s.valor_venda = round2(r.value(0, c++).toDouble());
    // One sum serves twice: as the amount to charge and as the items' total that FinalizaEntrega
    // hands to the recorder.
    s.total_itens = s.valor_venda;
    s.valor_tx = r.value(0, c++).toDouble();
    // This is a stored value while the total follows the live items, so it can be larger than the
    // order. With items of 30, a fee of 5 and a stored discount of 40, the limit below brings it
    // to 35.
    s.desconto = r.value(0, c++).toDouble();
    s.cpf_cliente = r.text(0, c++);
    s.observacoes = r.text(0, c++);
    s.id_cliente = r.value(0, c++).toInt();
    s.nome_cliente = r.text(0, c++);
    s.telefone1 = r.text(0, c++);
    s.telefone2 = r.text(0, c++);
    s.celular1 = r.text(0, c++);
    s.endereco = r.text(0, c++);
    s.endereco_numero = r.text(0, c++);
    s.endereco_complemento = r.text(0, c++);
    s.bairro = r.text(0, c++);
    s.cidade = r.text(0, c++);
    s.endereco_referencia = r.text(0, c++);
    s.id_entregador = r.value(0, c++).toInt();
    s.nome_entregador = r.text(0, c++);
    s.b_taxa_entrega = r.value(0, c++).toBool();
    s.valor_desconto_itens = r.value(0, c++).toDouble();
    s.nro_itens = r.value(0, c++).toInt();
    s.numero_cupom = r.value(0, c++).toInt();
    s.data_abertura = r.value(0, c++).toDateTime();
    s.data_atual = r.value(0, c++).toDateTime();
    s.id_caixa = id_caixa;
    // the discount may not exceed what there is to pay
    s.desconto = std::min(s.desconto, round2(s.valor_venda + s.valor_tx));
    return s;
}

QList<ParcelaPagamento> PlanoPagamentoEntrega(int id_venda)
{
    // The kind stored with the plan row wins; a row without one takes the form's present kind, and
    // false when that is null too. The inner join drops a row whose form is not registered for the
    // company. The ordering matters beyond display, because the change comes off the first cash
    // line.
    const db::Result r = db::mainConnection().exec(
        // the kind each form had when announced: the finishing's recording checks the form still has it
        QStringLiteral("select p.id_formapgto, f.for_002, p.valor, coalesce(p.observacao, ''), "
                       "  coalesce(p.b_dinheiro_anunciado, f.sfi_codigo = 1, false), "
                       "  coalesce(p.b_fiado_anunciado, f.b_fiado, false), coalesce(f.id_conta, 0) "
                       "from venda_pag_antecipado p "
                       "join formapgto f on f.for_001 = p.id_formapgto and f.emp_001 = p.id_empresa "
                       "where p.id_venda = :venda and p.id_empresa = :emp and p.id_situacao = :ativo "
                       "order by p.id_venda_pag_antecipado"),
        entregaParams(id_venda).set(QStringLiteral("ativo"), situacao::kAtivo));
    QList<ParcelaPagamento> linhas;
    for (int i = 0; i < r.rowCount(); ++i) {
        ParcelaPagamento p;
        p.id_formapgto = r.value(i, 0).toInt();
        p.desc_formapag = r.text(i, 1);
        p.valor = r.value(i, 2).toDouble();
        p.nro_autorizacao = r.text(i, 3);
        p.dinheiro = r.value(i, 4).toBool();
        // Marks the line as coming from the plan; FinalizaEntrega clears the mark on its own
        // copies when the money is really taken.
        p.antecipado = true;
        p.fiado = r.value(i, 5).toBool();
        // The account goes along only with a store-credit line; the other lines carry 0.
        p.id_conta = p.fiado ? r.value(i, 6).toInt() : 0;
        linhas.append(p);
    }
    return linhas;
}

ParcelasPagamentos ParcelasDoPlano(int id_venda)
{
    // The lines enter one by one through insereParcela, so the list applies the delivery's rule to
    // them as to a payment typed later. The literal true stands for the line's antecipado mark.
    ParcelasPagamentos parcelas(RegraParcelas::PlanoEntrega);
    for (const ParcelaPagamento& p : PlanoPagamentoEntrega(id_venda))
        parcelas.insereParcela(p.id_formapgto, p.desc_formapag, p.valor, p.nro_autorizacao, p.dinheiro, true, p.fiado,
                               p.id_conta);
    return parcelas;
}

// The result is not rounded, so that turning it back into money returns the same cents: 10 off a
// base of 30 is 33.333... percent, and DescontoDoPercentualEntrega makes 10.00 of it again. A base
// of 0 would divide by zero and gives 0.
double PercentualDescontoEntrega(double valor_venda, double valor_tx, double desconto)
{
    const double base = valor_venda + valor_tx;
    return base != 0 ? desconto / base * 100.0 : 0.0;
}

double DescontoDoPercentualEntrega(double valor_venda, double valor_tx, double percentual)
{
    return round2((valor_venda + valor_tx) * percentual / 100.0);
}

std::optional<QString> VerificaPagamentoEntrega(const ValoresFechamentoMesa& v, const QList<ParcelaPagamento>& parcelas)
{
    // The difference is rounded to cents before the comparison, so the noise of double sums does
    // not refuse an exact payment. Paying 50.09 for 50.10 leaves -0.01 and is refused; a residue
    // of -0.0000001 becomes 0 and passes.
    if (round2(v.total_pago - v.valor_total_venda()) < -0.001)
        return QStringLiteral("O valor recebido é inferior ao valor da venda!");
    // Without change to give, no cash line is needed, so a payment by card alone ends here.
    if (v.valor_troco <= 0)
        return std::nullopt;
    // Only the refusal matters at this point; the line chosen for the change is not kept.
    const EscolhaTroco e = EscolheLinhaTroco(parcelas, v.valor_troco, false, LinhaDinheiro::Primeira);
    if (e.recusa)
        return e.recusa->mensagem;
    return std::nullopt;
}

std::optional<QString> RecusaCreditoEntrega(int id_situacao_spc)
{
    // State 1, which VerificaFiadoEntrega puts in place of a null, falls to the default and
    // passes, as does any number outside 2 to 5.
    switch (id_situacao_spc) {
    case 2:
        return QStringLiteral("Não foi possível fazer a venda, cadastro do cliente está em observação!");
    case 3:
        return QStringLiteral("Não foi possível fazer a venda, cadastro do cliente está inativo!");
    case 4:
        return QStringLiteral("Não foi possível fazer a venda, cadastro do cliente está no SPC!");
    case 5:
        return QStringLiteral("Não foi possível fazer a venda, cadastro do cliente está Bloqueado!");
    default:
        return std::nullopt;
    }
}

// The checks run from the one nobody can waive to the balance, and the first failure stops the
// rest. A true result means the user has already answered the questions that came up; nothing is
// written here.
bool VerificaFiadoEntrega(int id_cliente, double valor_fiado, QWidget* owner)
{
    db::Connection& c = db::mainConnection();
    const Params cliente{{QStringLiteral("cliente"), id_cliente}, {QStringLiteral("emp"), RecProj.iEmp}};
    // The company's control flag travels as a column of the same row. When it is false or null the
    // overdue check is skipped, but the credit state before it and the balance after it still
    // apply.
    const db::Result r = c.exec(QStringLiteral("select coalesce(c.id_situacao_spc, 1), c.cli_002, "
                                               "  (select e.b_utiliza_controle_cliente from empresas e "
                                               "   where e.emp_001 = :emp) "
                                               "from clientes c where c.cli_001 = :cliente and c.emp_001 = :emp"),
                                cliente);
    if (!r.rowCount()) {
        informar(QStringLiteral("Cliente não encontrado!"));
        return false;
    }
    if (const std::optional<QString> recusa = RecusaCreditoEntrega(r.value(0, 0).toInt())) {
        informar(*recusa);
        return false;
    }
    const QString nome = r.text(0, 1);
    // The receivables are queried only when the flag is on. One row is enough to raise the
    // question, and a bill due today does not count as overdue.
    if (r.value(0, 2).toBool() &&
        c.exec(QStringLiteral("select 1 from creceber where id_cliente = :cliente and id_empresa = :emp "
                              "  and id_situacao = :aberto and data_vencimento < current_date limit 1"),
               Params(cliente).set(QStringLiteral("aberto"), situacao::kAtivo))
            .rowCount()) {
        if (!perguntarSimNao(QStringLiteral(
                "Cliente possui contas em atraso. Deseja fazer a venda mesmo com as parcelas em atraso?   ")))
            return false;
        // Answering Yes is not enough: a user holding the right must also confirm. The variable
        // receives who that was, and only the success is used here.
        int liberador = 0;
        if (!ConfirmacaoSenha(QStringLiteral("b_libera_venda_conta_atraso"), liberador, owner))
            return false;
    }
    double saldo = 0, limite = 0;
    // Releasing the overdue bills does not waive this check. The call fills the balance and the
    // limit that the message then shows.
    if (!VerificaSaldoFiado(saldo, limite, id_cliente, RecProj.iEmp, valor_fiado)) {
        informar(MensagemSaldoFiadoInsuficiente(nome, saldo, limite));
        return false;
    }
    return true;
}

// The order of the steps carries the guarantee: lock the sale, check its state under that lock,
// then write. An exception on the way leaves before the commit, so the old plan stays.
void GravaAnuncioEntrega(const AnuncioEntrega& a)
{
    db::Connection& c = db::mainConnection();
    db::Transaction transacao(c);
    // the row's lock: a finishing on another terminal waits, and an order it closed stays closed
    const db::Result v = c.exec(QStringLiteral("select sit_001, ven_024 from venda "
                                               "where ven_001 = :venda and emp_001 = :emp for update"),
                                entregaParams(a.id_venda));
    // The -1 stands for a sale that was not found and matches none of the states accepted below.
    const int situacao = v.rowCount() ? v.value(0, 0).toInt() : -1;
    // The row count is tested first because the later terms read the row, and the closing record
    // is queried only when type and state pass. An order still being typed is accepted here,
    // unlike in FinalizaEntrega, since the customer may announce the payment before the order
    // leaves the typing state.
    if (!v.rowCount() || v.text(0, 1) != QStringLiteral("D") ||
        !(situacao == situacao::kEmDigitacao || situacao == 6 || situacao == 8 || situacao == 19) ||
        c.exec(QStringLiteral("select 1 from encerravenda where ven_001 = :venda and emp_001 = :emp"),
               entregaParams(a.id_venda))
            .rowCount())
        throw VendaJaEncerrada();
    // Stands before the first write, so a closing under way on another terminal stops the
    // announcement with sale and plan unchanged.
    ExigeEscritaVenda(a.id_venda, c);
    c.exec(QStringLiteral("update venda set ven_007 = :desconto, ven_009 = :total, cpf_cliente = :cpf "
                          "where ven_001 = :venda and emp_001 = :emp"),
           entregaParams(a.id_venda)
               .set(QStringLiteral("desconto"), a.desconto)
               .set(QStringLiteral("total"), a.total)
               .set(QStringLiteral("cpf"), a.cpf.isEmpty() ? QVariant() : QVariant(a.cpf)));
    // The old plan goes whole, whatever the state of its rows, and is written anew. The inserts
    // name no id_situacao, so the new rows take the column's default, while PlanoPagamentoEntrega
    // reads only those in kAtivo.
    c.exec(QStringLiteral("delete from venda_pag_antecipado where id_venda = :venda and id_empresa = :emp"),
           entregaParams(a.id_venda));
    for (const ParcelaPagamento& p : a.parcelas)
        c.exec(QStringLiteral("insert into venda_pag_antecipado (id_venda, id_empresa, valor, id_formapgto, observacao, "
                              "  b_fiado_anunciado, b_dinheiro_anunciado) "
                              "values (:venda, :emp, :valor, :forma, :obs, :fiado, :dinheiro)"),
               entregaParams(a.id_venda)
                   .set(QStringLiteral("valor"), p.valor)
                   .set(QStringLiteral("forma"), p.id_formapgto)
                   .set(QStringLiteral("fiado"), p.fiado)
                   .set(QStringLiteral("dinheiro"), p.dinheiro)
                   .set(QStringLiteral("obs"), p.nro_autorizacao.isEmpty() ? QVariant() : QVariant(p.nro_autorizacao)));
    // Queued through the same connection before the commit, so the kitchen does not receive an
    // order whose announcement failed.
    if (!a.semCozinha)
        EnfileiraVendaProducao(a.id_venda, c);
    transacao.commit();
}

ResultadoFechamentoMesa FinalizaEntrega(const FinalizacaoEntrega& f, const EmiteDocumentoRetomada& emite)
{
    const ResumoEntrega& s = f.resumo;
    {
        // Refuses early, before the closing is put together, an order that is no delivery or has
        // left the three states. This read takes no lock on the sale.
        const db::Result v = db::mainConnection().exec(
            QStringLiteral("select 1 from venda where ven_001 = :venda and emp_001 = :emp and ven_024 = 'D' "
                           "  and sit_001 in ") + kEntregaSituacoesVivas,
            entregaParams(s.id_venda));
        if (!v.rowCount())
            throw VendaJaEncerrada();
    }
    FechamentoMesa m;
    m.id_venda = s.id_venda;
    m.nro_venda = s.nro_venda;
    m.tipo_venda = QLatin1Char('D');
    m.id_caixa = s.id_caixa;
    // The customer for whom the store-credit plan was made goes first; 0 there means no such
    // choice and keeps the sale's own.
    m.id_cliente = f.id_cliente > 0 ? f.id_cliente : s.id_cliente;
    m.cpf = s.cpf_cliente;
    m.nome_cliente = s.nome_cliente;
    m.valores = f.valores;
    m.itens = {s.nro_itens, s.total_itens};
    // the plan was only announced: each of its lines is money taken now, with its cash line
    for (ParcelaPagamento p : f.parcelas) {
        // The loop variable is a copy, so the caller's list keeps its plan marks and can be used
        // again if the recorder throws.
        p.antecipado = false;
        m.parcelas.append(p);
    }
    m.permiteTrocoTodasFormas = false;
    m.parcelasFiado = f.parcelasFiado;
    m.rota = f.rota;
    return GravaFechamentoMesa(m, emite);
}

QList<Entregador> CarregaEntregadores()
{
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select usu_001, usu_002 from usuarios where sit_001 = :ativo and b_funcao_entregador "
                       "order by usu_001"),
        {{QStringLiteral("ativo"), situacao::kAtivo}});
    QList<Entregador> lista;
    for (int i = 0; i < r.rowCount(); ++i)
        lista.append({r.value(i, 0).toInt(), r.text(i, 1)});
    return lista;
}

bool SelecionaEntregador(int id_venda, int id_entregador)
{
    // Check and write are one statement, so no other terminal can finish the order between them.
    // The returned row tells whether the state still allowed it: none means nothing was changed.
    return db::mainConnection()
               .exec(QStringLiteral("update venda set id_entregador = :entregador, sit_001 = 6, "
                                    "  data_saida = localtimestamp "
                                    "where ven_001 = :venda and emp_001 = :emp and sit_001 in ") +
                         kEntregaSituacoesVivas + QStringLiteral(" returning ven_001"),
                     entregaParams(id_venda).set(QStringLiteral("entregador"), id_entregador))
               .rowCount() > 0;
}

std::optional<QString> VerificaEntregadorFinalizacao(bool b_taxa_entrega, int id_entregador)
{
    // A pick-up has no fee flag and passes with driver 0.
    if (b_taxa_entrega && id_entregador <= 0)
        return kEntregadorNaoInformado;
    return std::nullopt;
}

void GravaFinalizacaoEntrega(int id_venda, const QString& observacao, int id_entregador)
{
    // There is no condition on the state, because the closing has already run by then. A departure
    // recorded by SelecionaEntregador is kept; without one, departure and delivery get the same
    // instant. An empty observation or a driver of 0 replaces what the sale had with null.
    db::mainConnection().exec(
        QStringLiteral("update venda set ven_027 = :obs, id_entregador = :entregador, data_entrega = localtimestamp, "
                       "  data_saida = coalesce(data_saida, localtimestamp) "
                       "where ven_001 = :venda and emp_001 = :emp"),
        entregaParams(id_venda)
            .set(QStringLiteral("obs"), observacao.isEmpty() ? QVariant() : QVariant(observacao))
            .set(QStringLiteral("entregador"), postings::idOuNulo(id_entregador)));
}

}  // namespace qvx::restaurante
