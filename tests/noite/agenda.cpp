// The scheduler: the night's description drawn from the seed, act after act on the terminals, the
// faults before each and the books after; the act log, its digest and the report.

#include "noite/noite_interna.h"

namespace qvx::noite {

// Records one finished act in three places: the longest time per act name, the digest, and the
// last twelve lines, which are kept even when the full log is not asked for.
void Noite::registraAto(const Terminal& t, const QString& nome, const QString& falha, const QElapsedTimer& relogio,
                        const QString& feito)
{
    const double ms = static_cast<double>(relogio.nsecsElapsed()) / 1e6;
    Figura& f = r_.esperas[nome];
    ++f.vezes;
    // A strict comparison, so on a tie the fault of the earlier act stays.
    if (ms > f.maiorMs) {
        f.maiorMs = ms;
        f.falhaNaMaior = falha;
    }
    // Act 12 on terminal T1 gives "12 T1 [venda] sob X: ok" under fault X and "12 T1 [venda]: ok"
    // without one. The duration is left out on purpose of the digest: it changes from run to run.
    // The last four texts are filled in one call, so a "%1" inside `feito` is not taken for a
    // placeholder.
    const QString linha = QStringLiteral("%1 %2 [%3]%4: %5")
                              .arg(ato_)
                              .arg(t.nome, nome, falha.isEmpty() ? QString() : QStringLiteral(" sob ") + falha, feito);
    // the act log's digest (FNV-1a over its lines): the same seed and commit give the same one
    for (const char c : linha.toUtf8() + '\n') {
        // The cast keeps the bytes of accented letters between 0 and 255; a signed char would
        // extend its sign into the upper bits and give another digest on platforms where char is
        // signed.
        r_.resumo ^= static_cast<unsigned char>(c);
        r_.resumo *= 0x100000001b3ULL;
    }
    if (p_.guardaRegistro)
        r_.registro << linha;
    ultimos_.push_back(linha);
    if (ultimos_.size() > 12)
        ultimos_.pop_front();
}


// Prepares the books, then runs each act in a fixed order: draw the terminal and the act, draw the
// fault, run, log, end the fault, check. It stops at the first broken rule, yet still restores the
// process-wide settings and returns the report.
Relatorio Noite::roda()
{
    prompt_ = std::make_unique<test::PromptScope>();
    prepara();
    preparaNFCe();
    preparaSalao();
    preparaBalcao();
    // These names go into the report and are the texts given to quebra() when a rule fails, so a
    // renamed rule has to change in both places.
    r_.invariantesConferidos = {QStringLiteral("gaveta = movimentos"),
                                QStringLiteral("lista do caixa = gaveta"),
                                QStringLiteral("total do fechamento = gaveta"),
                                QStringLiteral("estoque = movimentos"),
                                QStringLiteral("cliente = movimentos + a receber"),
                                QStringLiteral("fornecedor = contas a pagar abertas"),
                                QStringLiteral("uma venda fechada por venda entregue"),
                                QStringLiteral("mensagem em português"),
                                QStringLiteral("uma NFC-e autorizada por venda fechada"),
                                QStringLiteral("números da série da NFC-e contíguos"),
                                QStringLiteral("venda aguardando a SEFAZ resolvida quando ela responde"),
                                QStringLiteral("mesas e comandas = pedidos"),
                                QStringLiteral("item da cozinha impresso uma vez ou nomeado"),
                                QStringLiteral("nenhum produto importado duas vezes"),
                                QStringLiteral("cupom reimpresso ou nomeado"),
                                kImpressoOuNomeado,
                                QStringLiteral("pré-conta impressa fecha a mesa, não impressa a deixa como estava"),
                                QStringLiteral("regras das recusas (limite, gaveta, devolução, recebimento)"),
                                QStringLiteral("recusa sem causa"),
                                QStringLiteral("venda gravada = digitada"),
                                QStringLiteral("contas a pagar da nota = parcelas do arquivo"),
                                QStringLiteral("item pedido à cozinha impresso, na fila ou nomeado")};
    r_.invariantesConferidos << QStringLiteral("terminal volta a funcionar depois do servidor calado ou lento");
    r_.invariantesConferidos << QStringLiteral("resposta inteira da SEFAZ") << QStringLiteral("venda aguardando a SEFAZ fechada a mudanças");
    r_.invariantesConferidos << QStringLiteral("fechamento de terminal parado recusado na hora e nomeado")
                             << QStringLiteral("terminal parado perde a venda e não grava mais nada")
                             << QStringLiteral("lugares na mesma impressora: cada documento inteiro, nada recusado");
    descreveNoite();

    QElapsedTimer noite;
    // Started after the preparation, so the report's seconds cover the acts, the last kitchen pass
    // and the final check.
    noite.start();
    for (ato_ = 1; ato_ <= p_.atos && !quebrado(); ++ato_) {
        Terminal& t = *terminais_[static_cast<size_t>(dado_.abaixo(p_.terminais))];
        const TipoAto* tipo = nullptr;
        // Without an open cash session the terminal can only open one: `tipo` stays null, and
        // below that means abreCaixa.
        if (t.id_caixa != 0 && pesoAtos_ > 0) {
            // A weighted draw: with weights 5, 3 and 2 a draw of 6 fails the first test, becomes
            // 1, and picks the second act. pesoAtos_ has to equal the sum of the weights, or some
            // draws would run past the list and fall back to opening a session.
            int sorteio = dado_.abaixo(pesoAtos_);
            for (const TipoAto& k : atos_) {
                if (sorteio < k.peso) {
                    tipo = &k;
                    break;
                }
                sorteio -= k.peso;
            }
        }
        const QString nome = tipo ? tipo->nome : QStringLiteral("abertura de caixa");
        // Kept because the act may close the session and leave id_caixa at 0.
        const int caixaAntes = t.id_caixa;
        const Centavos dinheiroAntes = caixaAntes ? sessoes_[caixaAntes].dinheiro : 0;
        // The outage starts at this act and this loop never lifts it; 0 turns it off.
        if (p_.sefazForaDoArDesde > 0 && ato_ >= p_.sefazForaDoArDesde) {
            std::lock_guard trava(sefazMutex_);
            foraDoAr_ = true;
        }
        falhaAtiva_ = sorteiaFalha(t);
        falhaAtiva_ = sorteiaFalhaDeRede(t);
        if (!falhaAtiva_.isEmpty())
            ++r_.falhas[falhaAtiva_];
        falhaDoAto_ = falhaAtiva_;
        nomeDoAto_ = nome;
        ++r_.atos[nome];
        QElapsedTimer relogio;
        relogio.start();
        QString feito;
        try {
            feito = tipo ? (this->*(tipo->rotina))(t) : abreCaixa(t);
        } catch (const db::DbError& e) {
            // the night's own reading inside an act, with its server stopped: the act stops there
            if (!servidorParado_)
                throw;
            feito = QStringLiteral("ato interrompido: ") + db::MensagemFalhaGravacao(QStringLiteral("Ato interrompido."), e);
        }
        // An act that closed its session is still attributed to it through caixaAntes; an act that
        // opened one is attributed to the new session.
        caixaTocado_ = t.id_caixa ? t.id_caixa : caixaAntes;
        registraAto(t, nome, falhaAtiva_, relogio, feito);
        // Comes after the logging, so the recorded time leaves out ending the fault, and before
        // confere(), so the books are not read under it.
        encerraFalha();
        falhaDoAto_.clear();
        sefazDoAto_.clear();
        // not a rule of the books, a figure: which acts leave a drawer with less than no cash
        if (caixaTocado_ && sessoes_[caixaTocado_].dinheiro < 0 && caixaAntes && dinheiroAntes >= 0) {
            // Counts only the act that takes a drawer below zero: from 500 to -200 is counted, but
            // a later act on the drawer already at -200 is not. The first case is kept as the
            // example.
            QString& primeira = r_.gavetaNegativa[nome];
            if (primeira.isEmpty())
                primeira = QStringLiteral("ato %1, caixa %2 com %3").arg(ato_).arg(caixaTocado_).arg(reais(sessoes_[caixaTocado_].dinheiro));
            ++r_.vezesGavetaNegativa[nome];
        }
        QElapsedTimer conferencia;
        conferencia.start();
        // the sums over every movement of the night now and then, the act's own rows always
        confere(ato_ % 100 == 0 ? Conferencia::Periodica : Conferencia::DoAto);
        // Cleared only after the check, so the next one starts with the rows of its own act.
        tocadas_.clear();
        contasTocadas_.clear();
        fechouAgora_ = false;
        r_.msConferencia += static_cast<double>(conferencia.nsecsElapsed()) / 1e6;
        r_.atosFeitos = ato_;
        if (p_.progresso > 0 && ato_ % p_.progresso == 0)
            std::fprintf(stderr, "noite: %d atos em %.0f s, %d recusados, %d sobrepostos\n", ato_,
                         static_cast<double>(noite.nsecsElapsed()) / 1e9, r_.recusas, r_.atosSobrepostos);
        if (!quebrado())
            talvezReimprima(t);
        // Tested again because the reprint just before can itself break a rule.
        if (!quebrado())
            depoisDoAto(t);
    }
    // the kitchen's printer back for good: the queue empties, every line printed once or named
    if (!quebrado()) {
        // With the printer answering, this pass should leave nothing queued; whatever the count
        // below still finds breaks the rule.
        rodaPasse(*terminais_[0], Cozinha::Responde);
        const int naFila = static_cast<int>(test::numero(QStringLiteral(
            "select count(*) from vendaitem where emp_001 = 1 and ite_011 = 'S' and ite_008 = 'N' and sit_001 = 4")));
        if (naFila > 0)
            quebra(QStringLiteral("item da cozinha impresso uma vez ou nomeado"),
                   QStringLiteral("%1 item(ns) ainda na fila com a impressora respondendo").arg(naFila));
    }
    if (!quebrado())
        confere(Conferencia::Final);
    // These waits are static and outlive this object, so they go back to their defaults for
    // whatever runs next in the process. The empty registrations below likewise take out what the
    // night had installed.
    escpos::PortaTcp::esperaStatusPadraoMs = escpos::PortaTcp::kEsperaStatusMs;
    escpos::PortaTcp::esperaFechamentoPadraoMs = escpos::PortaTcp::kEsperaFechamentoMs;
    autoridade_->comCaminho({});
    EsperaDFe::restaurar();
    RelogioDFe::restaurar();
    issuing::RegistraDANFCe({});
    RegistraEmissorFiscal(kRotaNfce, {});
    r_.segundos = static_cast<double>(noite.nsecsElapsed()) / 1e9;
    return r_;
}


}  // namespace qvx::noite
