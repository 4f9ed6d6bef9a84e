// Act family: cancellations and returns of closed sales. Expects the money back within the
// drawer, the stock back, the customer's balance back once.

#include "noite/noite_interna.h"

namespace qvx::noite {

QString Noite::cancelaVenda(Terminal& t)
{
    // a sale with nothing returned and its store credit still open; now and then one already
    // cancelled, which must be refused
    VendaModelo* v = sorteiaVenda([&](const VendaModelo& x) { return !x.devolvida && !x.recebida && !x.nfce; });
    if (!v)
        return vende(t);
    const bool jaCancelada = v->cancelada;
    // the reversals go into the session of the terminal that cancels, which pays the sale's
    // cash back only out of cash it holds
    SessaoModelo& s = sessoes_[t.id_caixa];
    const bool cobre = v->dinheiro <= s.dinheiro;
    tocadas_.insert(v->id);
    bool cancelou = false;
    bool semDinheiro = false;
    (*prompt_)->clear();
    const auto erro = noTerminal(t, [&] {
        return tenta(QStringLiteral("Não foi possível cancelar a venda."),
                     [&] { cancelou = CancelaVenda(v->id, t.usuario, kJustificativa, true, true, true); });
    });
    for (const QString& m : (*prompt_)->texts()) {
        anota(m);
        semDinheiro = semDinheiro || m.contains(QStringLiteral("dinheiro suficiente"));
    }
    if (erro)
        anota(*erro);
    if (!cancelou) {
        recusou(erro.value_or((*prompt_)->texts().join(QLatin1Char('|'))), jaCancelada ? QStringLiteral("venda já cancelada") : semDinheiro && !cobre ? QStringLiteral("gaveta sem dinheiro") : QString());
        if (semDinheiro && cobre && !jaCancelada)
            quebra(QStringLiteral("dinheiro da gaveta"),
                   QStringLiteral("cancelamento da venda %1 (%2 em dinheiro) recusado com %3 na gaveta")
                       .arg(v->id)
                       .arg(reais(v->dinheiro), reais(s.dinheiro)));
        return QStringLiteral("cancelamento da venda %1 recusado").arg(v->id);
    }
    if (jaCancelada)
        quebra(QStringLiteral("venda cancelada uma vez"), QStringLiteral("a venda %1 foi cancelada de novo").arg(v->id));
    if (!cobre)
        quebra(QStringLiteral("dinheiro da gaveta"),
               QStringLiteral("cancelamento da venda %1 aceito pagando %2 em dinheiro com %3 na gaveta do caixa %4")
                   .arg(v->id)
                   .arg(reais(v->dinheiro), reais(s.dinheiro))
                   .arg(t.id_caixa));
    v->cancelada = true;
    for (const auto& [produto, quantidade] : v->itens)
        estoque_[produto] += quantidade;
    s.saldo -= v->dinheiro + v->cartao;
    s.dinheiro -= v->dinheiro;
    if (v->fiado > 0)
        saldoCliente_[v->cliente] += v->fiado;
    return QStringLiteral("venda %1 cancelada no caixa %2").arg(v->id).arg(t.id_caixa);
}

QString Noite::devolve(Terminal& t)
{
    // one unit of the first item of a sale paid in cash or card, back in cash; now and then of
    // a sale cancelled or returned whole, which must be refused
    VendaModelo* v = sorteiaVenda([&](const VendaModelo& x) { return x.fiado == 0; });
    if (!v)
        return vende(t);
    const bool cabe = !v->cancelada && v->devolvida0 + 1 <= v->quantidade0;
    // a cash refund is paid only out of cash the drawer holds
    const bool cobre = kPrecos[v->produto0 - 1] <= sessoes_[t.id_caixa].dinheiro;
    tocadas_.insert(v->id);
    double devolvido = 0;
    const auto recusa = noTerminal(t, [&] {
        return tenta(QStringLiteral("Não foi possível gravar a devolução."), [&] {
            devolucoes::ListaDevolucao lista;
            lista.seleciona(devolucoes::ItensVendaDevolucao(kEmpresa, v->id), 0);
            lista.setQuantidade(0, 1);
            devolucoes::Devolucao d;
            d.id_empresa = kEmpresa;
            d.id_venda = v->id;
            d.id_usuario = t.usuario;
            d.id_caixa = t.id_caixa;
            d.credito_cliente = false;
            d.id_formapgto_devolucao = kDevolucao;
            d.linhas = lista.linhas();
            devolvido = devolucoes::EfetuaDevolucao(d);
        });
    });
    if (recusa) {
        anota(*recusa);
        recusou(*recusa, !cabe ? QStringLiteral("nada a devolver") : !cobre && recusa->contains(QStringLiteral("dinheiro suficiente")) ? QStringLiteral("gaveta sem dinheiro") : QString());
        // refused exactly when it does not fit the sale or the drawer, and then for that
        if (cabe && falhaAtiva_.isEmpty() && (cobre || !recusa->contains(QStringLiteral("dinheiro suficiente"))))
            quebra(QStringLiteral("devolução"),
                   QStringLiteral("devolução de 1 da venda %1 recusada com %2 devolvida(s) de %3 e %4 na gaveta: %5")
                       .arg(v->id)
                       .arg(v->devolvida0)
                       .arg(v->quantidade0)
                       .arg(reais(sessoes_[t.id_caixa].dinheiro), *recusa));
        return QStringLiteral("devolução da venda %1 recusada: %2").arg(v->id).arg(*recusa);
    }
    if (!cabe)
        quebra(QStringLiteral("devolução"), QStringLiteral("devolução aceita da venda %1 (cancelada: %2, devolvida %3 de %4)")
                                                 .arg(v->id)
                                                 .arg(v->cancelada)
                                                 .arg(v->devolvida0)
                                                 .arg(v->quantidade0));
    if (!cobre)
        quebra(QStringLiteral("dinheiro da gaveta"), QStringLiteral("devolução de %1 aceita com %2 na gaveta do caixa %3")
                                                         .arg(reais(kPrecos[v->produto0 - 1]))
                                                         .arg(reais(sessoes_[t.id_caixa].dinheiro))
                                                         .arg(t.id_caixa));
    const Centavos valor = centavos(devolvido);
    v->devolvida = true;
    v->devolvida0 += 1;
    estoque_[v->produto0] += 1;
    SessaoModelo& s = sessoes_[t.id_caixa];
    s.saldo -= valor;
    s.dinheiro -= valor;
    // the item's price: the sales here carry no discount, so a unit is given back at it
    if (valor != kPrecos[v->produto0 - 1])
        quebra(QStringLiteral("devolução"), QStringLiteral("a unidade de %1 da venda %2 foi devolvida por %3")
                                                 .arg(reais(kPrecos[v->produto0 - 1]))
                                                 .arg(v->id)
                                                 .arg(reais(valor)));
    return QStringLiteral("devolução de 1 da venda %1 por %2 no caixa %3").arg(v->id).arg(reais(valor)).arg(t.id_caixa);
}


}  // namespace qvx::noite
