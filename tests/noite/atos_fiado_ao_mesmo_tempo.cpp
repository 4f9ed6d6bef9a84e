// Act family of terminals at the same moment: two sales in store credit of one customer,
// closed on two terminals at once (agenda_ao_mesmo_tempo.cpp interleaves their statements as
// the seed draws). Expects the customer's limit to hold over both: the accepted ones fit in it
// together, and a refused one is refused for the limit, which it passes with the accepted.

#include "noite/noite_interna.h"

namespace qvx::noite {

QString Noite::duasVendasNoFiado(Terminal& t)
{
    Terminal* outro = nullptr;
    for (const auto& u : terminais_)
        if (u.get() != &t && u->id_caixa != 0 && !abertas_.count(u->nome) && u.get() != noProxy_) {
            outro = u.get();
            break;
        }
    if (!outro)
        return {};
    const int cliente = kClientes[dadoJunto_.abaixo(2)];
    const Centavos cabe = kLimiteFiado + saldoCliente_[cliente];
    std::vector<std::pair<Terminal*, VendaModelo>> vendas;
    QStringList pedidos;
    for (Terminal* u : {&t, outro}) {
        std::swap(dado_, dadoJunto_);
        VendaModelo v = sorteiaCesta();
        std::swap(dado_, dadoJunto_);
        v.modo = 4;
        v.cliente = cliente;
        v.cancelaItem = false;
        QStringList itens;
        for (const auto& [produto, quantidade] : v.itens)
            itens << QStringLiteral("%1x%2").arg(produto).arg(quantidade);
        pedidos << QStringLiteral("banco=%1;terminal=%2;usuario=%3;caixa=%4;modo=4;cliente=%5;itens=%6;cancela=0;passo=1")
                       .arg(nomeBanco_, u->nome)
                       .arg(u->usuario)
                       .arg(u->id_caixa)
                       .arg(cliente)
                       .arg(itens.join(QLatin1Char(',')));
        vendas.emplace_back(u, v);
    }
    const Juntos j = rodaAoMesmoTempo(pedidos);
    if (quebrado())
        return QStringLiteral("duas vendas no fiado: ") + j.ordem;
    Centavos aceito = 0;
    std::vector<std::pair<size_t, QString>> recusadas;
    QStringList feitos;
    for (size_t i = 0; i < vendas.size(); ++i) {
        auto& [u, v] = vendas[i];
        const FimDoFilho& fim = j.fins[i];
        QString recusa;
        for (const QString& linha : QString::fromStdString(fim.saida).split(QLatin1Char('\n'))) {
            if (linha.startsWith(QLatin1String("filho: venda ")))
                v.id = linha.mid(13).toInt();
            else if (linha.startsWith(QLatin1String("filho: recusa: ")))
                recusa = linha.mid(15);
        }
        tocadas_.insert(v.id);
        if (fim.codigo == 0) {
            dadosFechamento(*u, v);
            aceito += v.fiado;
            feitos << QStringLiteral("venda %1 de %2 aceita no %3").arg(v.id).arg(reais(v.total)).arg(u->nome);
            registraFechada(*u, v);
        } else if (fim.codigo == 3) {
            anota(recusa);
            dadosFechamento(*u, v);
            recusadas.emplace_back(i, recusa);
            // the sale stays open on its terminal with its items: the next sale takes it up
            if (v.id > 0)
                abertas_[u->nome] = v;
            feitos << QStringLiteral("venda %1 de %2 recusada no %3").arg(v.id).arg(reais(v.total)).arg(u->nome);
        } else {
            quebra(QStringLiteral("uma venda fechada por venda entregue"),
                   QStringLiteral("o processo do %1 terminou com %2: %3").arg(u->nome).arg(fim.codigo).arg(QString::fromStdString(fim.saida)));
            return QStringLiteral("o processo do terminal falhou");
        }
    }
    for (const auto& [i, recusa] : recusadas)
        recusou(recusa, vendas[i].second.fiado + aceito > cabe ? QStringLiteral("limite de fiado") : QString());
    if (aceito > cabe)
        quebra(QStringLiteral("limite de fiado"),
               QStringLiteral("duas vendas no fiado do cliente %1 ao mesmo tempo aceitaram %2 com %3 de limite livre (ordem %4)")
                   .arg(cliente)
                   .arg(reais(aceito), reais(cabe), j.ordem));
    return QStringLiteral("duas vendas no fiado do cliente %1 (%2 livre), ordem %3: %4")
        .arg(cliente)
        .arg(reais(cabe), j.ordem, feitos.join(QStringLiteral("; ")));
}

}  // namespace qvx::noite
