// Act family of terminals at the same moment: two clerks of one drawer, one withdrawing cash
// and the other cancelling a sale paid in cash (its cash paid back out of this drawer), each
// in a process of its own, their statements interleaved as the seed draws
// (agenda_ao_mesmo_tempo.cpp). The withdrawal is drawn so that each fits the drawer alone and
// both do not. Expects what went out to fit the drawer, and a refused one to be refused because
// the other took the cash it needed.

#include "noite/noite_interna.h"

namespace qvx::noite {

QString Noite::retiradaECancelamento(Terminal& t)
{
    std::swap(dado_, dadoJunto_);
    VendaModelo* v = sorteiaVenda([&](const VendaModelo& x) {
        return !x.devolvida && !x.recebida && !x.nfce && !x.cancelada && x.dinheiro > 0 && x.cartao == 0 && x.fiado == 0;
    });
    std::swap(dado_, dadoJunto_);
    SessaoModelo& s = sessoes_[t.id_caixa];
    if (!v || s.dinheiro <= 0)
        return QStringLiteral("nenhuma venda em dinheiro a cancelar");
    const Centavos gaveta = s.dinheiro;
    const Centavos retirada = v->dinheiro <= gaveta ? std::max<Centavos>(1, gaveta - v->dinheiro / 2) : (gaveta * 6) / 10;
    const QString comum = QStringLiteral("banco=%1;terminal=%2;usuario=%3;caixa=%4;passo=1").arg(nomeBanco_, t.nome).arg(t.usuario).arg(t.id_caixa);
    const Juntos j = rodaAoMesmoTempo({comum + QStringLiteral(";ato=retirada;valor=%1").arg(retirada),
                                       comum + QStringLiteral(";ato=cancelamento;venda=%1").arg(v->id)});
    tocadas_.insert(v->id);
    if (quebrado())
        return QStringLiteral("retirada e cancelamento: ") + j.ordem;
    const Centavos valores[] = {retirada, v->dinheiro};
    bool aceitos[2] = {false, false};
    QString recusas[2];
    for (size_t i = 0; i < 2; ++i) {
        const FimDoFilho& fim = j.fins[i];
        const size_t em = fim.saida.find("filho: recusa: ");
        if (fim.codigo == 0) {
            aceitos[i] = true;
        } else if (fim.codigo == 3 && em != std::string::npos) {
            recusas[i] = QString::fromStdString(fim.saida.substr(em + 15, fim.saida.find('\n', em) - em - 15));
            anota(recusas[i]);
        } else {
            quebra(QStringLiteral("dinheiro da gaveta"), QStringLiteral("o processo de %1 terminou com %2: %3")
                                                             .arg(i == 0 ? QStringLiteral("a retirada") : QStringLiteral("o cancelamento"))
                                                             .arg(fim.codigo)
                                                             .arg(QString::fromStdString(fim.saida)));
            return QStringLiteral("o processo do terminal falhou");
        }
    }
    const Centavos saiu = (aceitos[0] ? valores[0] : 0) + (aceitos[1] ? valores[1] : 0);
    for (size_t i = 0; i < 2; ++i)
        if (!aceitos[i])
            recusou(recusas[i], valores[i] + saiu > gaveta ? QStringLiteral("outro terminal da noite na mesma gaveta") : QString());
    if (saiu > gaveta)
        quebra(QStringLiteral("dinheiro da gaveta"),
               QStringLiteral("retirada de %1 e cancelamento da venda %2 (%3 em dinheiro) ao mesmo tempo aceitos com %4 na gaveta do "
                              "caixa %5 (ordem %6)")
                   .arg(reais(retirada))
                   .arg(v->id)
                   .arg(reais(v->dinheiro), reais(gaveta))
                   .arg(t.id_caixa)
                   .arg(j.ordem));
    if (aceitos[0]) {
        s.saldo -= retirada;
        s.dinheiro -= retirada;
    }
    if (aceitos[1]) {
        v->cancelada = true;
        for (const auto& [produto, quantidade] : v->itens)
            estoque_[produto] += quantidade;
        s.saldo -= v->dinheiro;
        s.dinheiro -= v->dinheiro;
    }
    return QStringLiteral("retirada de %1 %2 e cancelamento da venda %3 (%4) %5 com %6 na gaveta, ordem %7")
        .arg(reais(retirada), aceitos[0] ? QStringLiteral("aceita") : QStringLiteral("recusada"))
        .arg(v->id)
        .arg(reais(v->dinheiro), aceitos[1] ? QStringLiteral("aceito") : QStringLiteral("recusado"), reais(gaveta), j.ordem);
}

}  // namespace qvx::noite
