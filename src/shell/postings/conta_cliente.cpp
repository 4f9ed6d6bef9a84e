/*
 * Posts movements to a customer's store-credit account and decides whether a debit fits the credit
 * limit. A movement row and the running balance in `clientes` change together in one transaction,
 * and a movement tied to a sale can also cancel that sale's receivables. The limit check comes
 * with or without a row lock; the checked debit takes the lock first and posts only when the check
 * passes. Credit raises the balance and debt lowers it, so a customer who owes has a negative
 * balance.
 */
#include "shell/postings/conta_cliente.h"

#include <algorithm>

#include "platform/brformat.h"
#include "platform/mutacoes.h"
#include "platform/rounding.h"
#include "shell/funcao_db.h"
#include "shell/postings/valores_sql.h"
#include "shell/situacoes.h"

namespace qvx {

using postings::idOuNulo;
using postings::momentoOuNulo;

// Returns the new movement's id. Type "E", in either case, adds `valor` to the balance; any other
// type subtracts it, so `valor` is passed without a debit sign.
int InserirMovimentoContaCliente(const MovimentoContaCliente& m)
{
    Connection& c = db::mainConnection();
    db::Transaction transacao(c);
    const QString tipo = m.tipo_movimento.toUpper();
    // A movement without a date takes the database's clock, to the second.
    const db::Result inserido = c.exec(QStringLiteral("insert into movimentocontacliente (id_empresa, id_cliente, id_usuario, valor, "
                          "  tipo_movimento, observacao, data, id_venda, lancamento_manual) "
                          "values (:emp, :cliente, :usuario, :valor, :tipo, :observacao, "
                          "  coalesce(:data::timestamp, localtimestamp(0)), :venda, :manual) returning id_movimento"),
           {{QStringLiteral("emp"), m.id_empresa},
            {QStringLiteral("cliente"), m.id_cliente},
            {QStringLiteral("usuario"), m.id_usuario},
            {QStringLiteral("valor"), m.valor},
            {QStringLiteral("tipo"), tipo},
            {QStringLiteral("observacao"), m.observacao},
            {QStringLiteral("data"), momentoOuNulo(m.data)},
            {QStringLiteral("venda"), idOuNulo(m.id_venda)},
            {QStringLiteral("manual"), m.lancamento_manual}});
    // The sum is done in the database rather than from a balance read earlier, so concurrent
    // movements do not overwrite each other. A null balance starts from 0.00.
    c.exec(QStringLiteral("update clientes set saldo_atual = coalesce(saldo_atual, 0.00) + :delta::numeric "
                          "where cli_001 = :cliente and emp_001 = :emp"),
           {{QStringLiteral("delta"), tipo == QLatin1String("E") ? m.valor : -m.valor},
            {QStringLiteral("cliente"), m.id_cliente},
            {QStringLiteral("emp"), m.id_empresa}});
#ifdef QVX_MUTACOES
    if (mutacao_ativa("saldo_cliente_desviado"))
        c.exec(QStringLiteral("update clientes set saldo_atual = saldo_atual - 1 where cli_001 = :c and emp_001 = :e"),
               {{QStringLiteral("c"), m.id_cliente}, {QStringLiteral("e"), m.id_empresa}});
#endif
    // A receivable already cancelled keeps who cancelled it and when.
    if (m.gera_contas_receber && m.id_venda > 0) {
        // Rows are picked by sale and company, not by customer, and paid ones are left alone.
        // Without the coalesce, a null `id_situacao` would make the `not in` test null and the row
        // would be passed over.
        c.exec(QStringLiteral("update creceber set id_situacao = :cancelado, data_cancelamento = localtimestamp(0), "
                              "  id_usuario_cancelamento = :usuario "
                              "where id_venda = :venda and id_empresa = :emp "
                              "  and coalesce(id_situacao, 0) not in (:pago, :cancelado)"),
               {{QStringLiteral("cancelado"), situacao::kCancelado},
                {QStringLiteral("usuario"), m.id_usuario},
                {QStringLiteral("venda"), m.id_venda},
                {QStringLiteral("emp"), m.id_empresa},
                {QStringLiteral("pago"), situacao::kPago}});
    }
    transacao.commit();
    return inserido.value(0, 0).toInt();
}

// How much of an instalment's face value a payment settles: interest and surcharge are taken out
// of the money received, and the discount counts as settled. Paying 97.00 with 2.00 interest and
// 5.00 discount settles 100.00.
double QuitadoParcelaReceber(double valor, double pago, double juros, double acrescimo, double desconto)
{
    const double quitado = roundCents(roundCents(pago) - roundCents(juros) - roundCents(acrescimo) + roundCents(desconto));
    // An overpayment settles no more than the face value, and a payment smaller than its interest
    // settles 0. `valor` must not be negative, as clamp needs its bounds in order.
    return std::clamp(quitado, 0.0, roundCents(valor));
}

namespace {

// The check on the customer's row as `sql` reads it: limit, balance, switch and name.
bool saldoFiadoPermite(db::Connection& c, const QString& sql, double& saldo, double& limite, QString* nome,
                       int id_cliente, int id_empresa, double valor)
{
    const db::Result r = c.exec(sql, {{QStringLiteral("cliente"), id_cliente}, {QStringLiteral("emp"), id_empresa}});
    // With no such customer in this company, the answer is no and the output arguments keep what
    // the caller put in them.
    if (r.rowCount() == 0)
        return false;
    limite = r.value(0, 0).toDouble();
    saldo = r.value(0, 1).toDouble();
    if (nome)
        *nome = r.text(0, 3);
    // With the limit switched off any debit passes, but balance and limit have already been filled
    // in.
    if (!r.value(0, 2).toBool())
        return true;
    // Compared in cents, so -80.10 - 119.90 meets a limit of 200.00 exactly.
    return roundCents(saldo - valor) >= -roundCents(limite);
}

// Columns are read by position above, so their order matters. The text ends at the where clause so
// that a locking clause can be appended.
const QString kSaldoFiado = QStringLiteral("select coalesce(limite_credito, 0.00), coalesce(saldo_atual, 0.00), "
                                           "b_limite_fiado, coalesce(cli_002, '') "
                                           "from clientes where cli_001 = :cliente and emp_001 = :emp");

}  // namespace

// Reads without a lock, so the balance may change before a debit is posted; the answer is only a
// preview.
bool VerificaSaldoFiado(double& saldo, double& limite, int id_cliente, int id_empresa, double valor)
{
    return saldoFiadoPermite(db::mainConnection(), kSaldoFiado, saldo, limite, nullptr, id_cliente, id_empresa, valor);
}

bool VerificaSaldoFiadoTravado(db::Connection& c, double& saldo, double& limite, QString& nome, int id_cliente,
                               int id_empresa, double valor)
{
#ifdef QVX_MUTACOES
    if (mutacao_ativa("limite_fiado_sem_trava"))
        return saldoFiadoPermite(c, kSaldoFiado, saldo, limite, &nome, id_cliente, id_empresa, valor);
#endif
    // The row lock lasts until the surrounding transaction ends, so the caller needs one open that
    // also covers the posting.
    return saldoFiadoPermite(c, kSaldoFiado + QStringLiteral(" for update"), saldo, limite, &nome, id_cliente,
                             id_empresa, valor);
}

// With a limit of 200.00 and a balance of -100.00, two terminals each debiting 80.00 take turns:
// the second waits, reads -180.00 and is refused. On false nothing is posted.
bool InserirDebitoContaClienteConferido(const MovimentoContaCliente& debito, double& saldo, double& limite)
{
    Connection& c = db::mainConnection();
    db::Transaction transacao(c);
    QString nome;
    if (!VerificaSaldoFiadoTravado(c, saldo, limite, nome, debito.id_cliente, debito.id_empresa, debito.valor)) {
        transacao.rollback();
        return false;
    }
    InserirMovimentoContaCliente(debito);
    transacao.commit();
    return true;
}

QString ObservacaoEstornoFechamento(int id_venda)
{
    return QStringLiteral("Estorno do fechamento da venda %1").arg(id_venda);
}

// The three texts go in through one `arg` call, so a "%2" inside a customer's name is not taken
// for a placeholder.
QString MensagemSaldoFiadoInsuficiente(const QString& nome, double saldo, double limite)
{
    return QStringLiteral("O cliente %1 não possui saldo suficente!\r\nSaldo: %2\r\nLimite: %3")
        .arg(nome, br::money(saldo), br::money(limite));
}

}  // namespace qvx
