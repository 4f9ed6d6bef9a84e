// Act family: a pass of a terminal's kitchen print station at the tests' network printer as
// drawn. Expects every ordered kitchen line printed once, queued or named.

#include "noite/noite_interna.h"

namespace qvx::noite {

// silent, reset at its answer, or switched off.
QString Noite::passeCozinha(Terminal& t)
{
    Cozinha modo = Cozinha::Responde;
    if (p_.falhas && dado_.chance(450))
        modo = static_cast<Cozinha>(dado_.entre(1, 5));
    if (modo != Cozinha::Responde)
        ++r_.falhas[QString::fromUtf8(kNomesCozinha[static_cast<int>(modo)])];
    const int naFila = servidorParado_ ? -1 : static_cast<int>(test::numero(QStringLiteral(
        "select count(*) from vendaitem where emp_001 = 1 and ite_011 = 'S' and ite_008 = 'N'")));
    rodaPasse(t, modo);
    return QStringLiteral("passe da cozinha no %1 com %2 item(ns) na fila%3")
        .arg(t.nome)
        .arg(naFila)
        .arg(modo == Cozinha::Responde ? QString() : QStringLiteral(" sob ") + QString::fromUtf8(kNomesCozinha[static_cast<int>(modo)]));
}

void Noite::rodaPasse(Terminal& t, Cozinha modo)
{
    using Modo = test::ImpressoraStatus::Modo;
    perfilCozinha(modo != Cozinha::Ausente);
    // later than the station waits for the answer
    impressoraCozinha_->atrasoResposta(std::chrono::milliseconds(modo == Cozinha::Atrasada ? 300 : 0));
    impressoraCozinha_->modo(modo == Cozinha::ForaDeLinha ? Modo::ForaDeLinha
                             : modo == Cozinha::Calada    ? Modo::Calada
                             : modo == Cozinha::Reinicia  ? Modo::Reinicia
                                                          : Modo::Responde);
    const size_t antes = impressoraCozinha_->comBytes().size();
    restaurante::ConfigFilaCozinha config;
    config.locais[kSetorCozinha] = {QStringLiteral("COZINHA"), {}, true, 48};
    (*prompt_)->clear();
    const auto erro = noTerminal(t, [&] {
        return tenta(QStringLiteral("A impressão dos pedidos foi interrompida; os pedidos continuam na fila."),
                     [&] { t.fila->ImprimePedidoProducao(config); });
    });
    if (erro) {
        anota(*erro);
        recusou(*erro);
    }
    // a stopped server let the pass print nothing
    if (servidorParado_)
        for (const QString& m : (*prompt_)->texts())
            anota(m);
    else
        confereCozinha(&t, modo, antes);
    impressoraCozinha_->modo(Modo::Responde);
    impressoraCozinha_->atrasoResposta(std::chrono::milliseconds(0));
    perfilCozinha(true);
}

// Every kitchen line printed once, or named to the clerk as not printed: a line marked
// printed went out on one ticket that the printer confirmed or that the station named
// (message and list of unconfirmed tickets); no line went out twice; a line still queued
// went out on no ticket.
void Noite::confereCozinha(const Terminal* estacao, Cozinha modo, size_t trabalhosAntes)
{
    const QString invariante = QStringLiteral("item da cozinha impresso uma vez ou nomeado");
    db::Connection& c = test::testConnection();
    const db::Result linhas = c.exec(QStringLiteral(
        "select ven_001, ite_001, ite_006, ite_008, ite_011 from vendaitem "
        "where emp_001 = 1 and ite_006 like 'K%' and sit_001 = 4 order by ven_001, ite_001"));
    // the tickets this pass marked: one a sale (one kitchen sector, one copy)
    std::set<int> vendasMarcadas;
    std::map<QString, std::pair<int, int>> linhaDaMarca;
    for (int i = 0; i < linhas.rowCount(); ++i) {
        const QString marca = linhas.value(i, 2).toString();
        linhaDaMarca[marca] = {linhas.value(i, 0).toInt(), linhas.value(i, 1).toInt()};
        if (linhas.value(i, 3).toString() == QLatin1String("S") && !marcasNomeadas_.count(marca))
            vendasMarcadas.insert(linhas.value(i, 0).toInt());
    }
    // the printer serves one connection at a time: a late answer keeps the next tickets
    // unread after the station sent them; 10 s is tens of times a pass's tickets on a busy
    // machine
    if (modo != Cozinha::Ausente && estacao)
        impressoraCozinha_->esperaComBytes(trabalhosAntes + vendasMarcadas.size(), 10000);
    static const QRegularExpression marcaNoTicket(QStringLiteral("OBS\\.: (K[0-9]{5})"));
    std::map<QString, int> vezes;
    const auto trabalhos = impressoraCozinha_->comBytes();
    const QStringList mensagens = (*prompt_)->texts();
    for (const QString& m : mensagens)
        anota(m);
    for (size_t j = 0; j < trabalhos.size(); ++j) {
        const QString bytes = QString::fromLatin1(QByteArray::fromStdString(trabalhos[j].bytes));
        for (auto it = marcaNoTicket.globalMatch(bytes); it.hasNext();) {
            const QString marca = it.next().captured(1);
            ++vezes[marca];
            if (j < trabalhosAntes || !estacao)
                continue;
            // a ticket of this pass: confirmed, or named by the station
            if (modo != Cozinha::Responde) {
                const auto l = linhaDaMarca.find(marca);
                bool nomeado = false;
                for (const restaurante::TicketNaoConfirmado& n : estacao->fila->naoConfirmados())
                    for (const auto& item : n.itens)
                        nomeado = nomeado ||
                                  (l != linhaDaMarca.end() && n.id_venda == l->second.first && item.item == l->second.second);
                bool dito = false;
                for (const QString& m : mensagens)
                    dito = dito || (m.startsWith(QStringLiteral("Impressão não confirmada")) && l != linhaDaMarca.end() &&
                                    m.contains(QStringLiteral("(venda %1)").arg(l->second.first)));
                if (!nomeado || !dito)
                    return quebra(invariante, QStringLiteral("o item %1 saiu na cozinha sem confirmação e não foi nomeado "
                                                             "(na lista: %2, na mensagem: %3)")
                                                  .arg(marca)
                                                  .arg(nomeado)
                                                  .arg(dito));
            }
            marcasNomeadas_.insert(marca);
        }
    }
    for (int i = 0; i < linhas.rowCount(); ++i) {
        const QString marca = linhas.value(i, 2).toString();
        const int n = vezes.count(marca) ? vezes[marca] : 0;
        const bool impresso = linhas.value(i, 3).toString() == QLatin1String("S");
        const bool naFila = linhas.value(i, 4).toString() == QLatin1String("S");
        const QString qual = QStringLiteral("o item %1 (venda %2, item %3)")
                                 .arg(marca)
                                 .arg(linhas.value(i, 0).toInt())
                                 .arg(linhas.value(i, 1).toInt());
        if (n > 1)
            return quebra(invariante, QStringLiteral("%1 saiu %2 vezes na cozinha").arg(qual).arg(n));
        if (impresso && (n == 0 || !marcasNomeadas_.count(marca)))
            return quebra(invariante, QStringLiteral("%1 está marcado impresso e não saiu na cozinha (%2 ticket(s))")
                                          .arg(qual)
                                          .arg(n));
        // an ordered line the kitchen never got is printed, still queued, or named: never gone
        if (!impresso && !naFila && !marcasNomeadas_.count(marca))
            return quebra(QStringLiteral("item pedido à cozinha impresso, na fila ou nomeado"),
                          QStringLiteral("%1 não foi impresso, não está na fila e não foi nomeado").arg(qual));
        if (!impresso && n > 0)
            return quebra(invariante, QStringLiteral("%1 saiu na cozinha e não está marcado impresso%2")
                                          .arg(qual, naFila ? QStringLiteral(": sairá de novo") : QString()));
    }
}

// The table's pre-bill: the sale pre-closed.

}  // namespace qvx::noite
