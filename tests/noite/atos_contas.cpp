// Act family: store credit received and payables paid. Expects the balances to move by what was
// paid, a payment above the drawer refused.

#include "noite/noite_interna.h"

namespace qvx::noite {

// Receives the store credit of a sale in cash. Cancelled and already received sales stay in the
// draw on purpose, so that a second receipt is tried and must be refused; with no credit sale at
// all the act becomes a supply.
QString Noite::recebeFiado(Terminal& t)
{
    VendaModelo* v = sorteiaVenda([&](const VendaModelo& x) { return x.fiado > 0; });
    if (!v)
        return suprimento(t);
    // Worked out before the call, as v->recebida is changed further down.
    const bool aberta = !v->cancelada && !v->recebida;
    int recebidas = 0;
    const auto recusa = noTerminal(t, [&] {
        return tenta(QStringLiteral("Não foi possível gravar o recebimento."), [&] {
            // the receipt screen lists the customer's instalments; this one is the sale's
            const db::Result ids = t.conexao.exec(
                QStringLiteral("select id_creceber from creceber where id_venda = :v and id_empresa = 1 order by 1"),
                {{QStringLiteral("v"), v->id}});
            QList<int> lista;
            for (int i = 0; i < ids.rowCount(); ++i)
                lista << ids.value(i, 0).toInt();
            const auto dados = backoffice::CarregaParcelasRecebimento(lista);
            // With no open instalment the receipt is never attempted and recebidas stays 0, which
            // counts as a refusal below.
            if (dados.parcelas.isEmpty())
                throw backoffice::ErroContas(QStringLiteral("Nenhuma parcela em aberto."));
            recebidas = backoffice::RecebeParcelas(dados.parcelas, t.id_caixa, kDinheiro);
        });
    });
    // Zero instalments received is a refusal even when no error was raised.
    if (recusa || recebidas == 0) {
        if (recusa)
            anota(*recusa);
        recusou(recusa.value_or(QStringLiteral("nada recebido")), !aberta ? QStringLiteral("fiado já recebido") : QString());
        // An open credit must be received unless a fault is active; for a closed one the refusal
        // is the expected outcome.
        if (aberta && falhaAtiva_.isEmpty())
            quebra(QStringLiteral("recebimento"), QStringLiteral("o fiado aberto da venda %1 não foi recebido: %2")
                                                      .arg(v->id)
                                                      .arg(recusa.value_or(QStringLiteral("nada recebido"))));
        return QStringLiteral("recebimento da venda %1 recusado").arg(v->id);
    }
    if (!aberta)
        quebra(QStringLiteral("recebimento"),
               QStringLiteral("o fiado da venda %1 (cancelada: %2, recebida: %3) foi recebido de novo")
                   .arg(v->id)
                   .arg(v->cancelada)
                   .arg(v->recebida));
    // Besides blocking a second receipt, this takes the sale out of the ones cancelaVenda picks,
    // so the customer's balance is not given back twice.
    v->recebida = true;
    SessaoModelo& s = sessoes_[t.id_caixa];
    // The whole credit moves three figures: 4500 of fiado adds 4500 to the session's saldo, to its
    // cash and to the customer's balance.
    s.saldo += v->fiado;
    s.dinheiro += v->fiado;
    saldoCliente_[v->cliente] += v->fiado;
    return QStringLiteral("fiado de %1 da venda %2 recebido no caixa %3").arg(reais(v->fiado)).arg(v->id).arg(t.id_caixa);
}

// Pays one payable out of the drawer. The number is drawn from all of them, paid or not, so a
// second payment and one above the cash both come up and must be refused.
QString Noite::pagaConta(Terminal& t)
{
    const int conta = dado_.entre(1, kContasPagar);
    const auto aberta = aPagar_.find(conta);
    // aPagar_ holds only the unpaid ones. A paid one still needs an amount for the attempt, so it
    // is computed from its number: 3 gives 1000 + 411 = 1411, or 14.11.
    const Centavos valor = aberta != aPagar_.end() ? aberta->second : 1000 + 137 * conta;
    backoffice::PagamentoContas p;
    p.rota = backoffice::RotaPagamento::Caixa;
    p.id_caixa = t.id_caixa;
    p.id_formapgto = kDinheiro;
    p.id_usuario = t.usuario;
    backoffice::PagamentoContaPagar linha;
    linha.id_cpagar = conta;
    linha.id_conta = 1;  // the row's account, as the payment form reads it
    linha.valor_pago = static_cast<double>(valor) / 100.0;
    p.linhas << linha;
    const auto recusa = noTerminal(t, [&] {
        return tenta(QStringLiteral("Não foi possível efetuar o pagamento. Nada foi gravado."),
                     [&] { backoffice::PagaContasPagar(p); });
    });
    SessaoModelo& s = sessoes_[t.id_caixa];
    if (recusa) {
        anota(*recusa);
        // Already paid takes precedence over lack of cash when both apply.
        recusou(*recusa, aberta == aPagar_.end() ? QStringLiteral("conta já paga") : valor > s.dinheiro ? QStringLiteral("gaveta sem dinheiro") : QString());
        // Only an open payable that the drawer covers, with no fault active, had to be accepted.
        if (aberta != aPagar_.end() && valor <= s.dinheiro && falhaAtiva_.isEmpty())
            quebra(QStringLiteral("conta a pagar"), QStringLiteral("a conta %1 aberta de %2 com %3 na gaveta foi recusada: %4")
                                                         .arg(conta)
                                                         .arg(reais(valor), reais(s.dinheiro), *recusa));
        return QStringLiteral("pagamento da conta %1 recusado: %2").arg(conta).arg(*recusa);
    }
    if (aberta == aPagar_.end())
        quebra(QStringLiteral("conta a pagar"), QStringLiteral("a conta %1 já paga foi paga de novo").arg(conta));
    if (valor > s.dinheiro)
        quebra(QStringLiteral("dinheiro da gaveta"), QStringLiteral("a conta %1 de %2 foi paga com %3 na gaveta")
                                                          .arg(conta)
                                                          .arg(reais(valor), reais(s.dinheiro)));
    // The guard matters because erasing the end iterator is undefined; removing the entry is what
    // makes a later draw of this number count as already paid.
    if (aberta != aPagar_.end())
        aPagar_.erase(aberta);
    // Paid in cash, so saldo and cash fall by the same amount.
    s.saldo -= valor;
    s.dinheiro -= valor;
    return QStringLiteral("conta %1 de %2 paga pelo caixa %3").arg(conta).arg(reais(valor)).arg(t.id_caixa);
}


}  // namespace qvx::noite
