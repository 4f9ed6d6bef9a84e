// Act family: the cash session (opening, supply, withdrawal, closing). Expects the drawer to move
// by what the clerk handed over or took, a withdrawal above the cash refused, the closing's total
// the drawer's.

#include "noite/noite_interna.h"

namespace qvx::noite {

// Opens a session for the terminal and expects success exactly when the model holds none for it,
// that is when t.id_caixa is 0. The terminal is not checked beforehand, so an opening on top of an
// open session is also tried and must be refused.
QString Noite::abreCaixa(Terminal& t)
{
    // Amounts are kept in whole centavos and divided by 100 only for the call: a draw of 3 gives
    // 8000, sent as 80.0.
    const Centavos inicial = 5000 + 1000 * dado_.abaixo(16);
    caixa::NovaSessaoCaixa nova;
    nova.id_empresa = kEmpresa;
    nova.id_usuario = t.usuario;
    nova.valor_inicial = static_cast<double>(inicial) / 100.0;
    nova.periodo = caixa::Noite;
    nova.terminal = t.nome;
    std::optional<caixa::ResultadoAbertura> aberto;
    const auto recusa = noTerminal(t, [&] {
        return tenta(QStringLiteral("Não foi possível abrir o caixa."),
                     [&] { aberto = caixa::AbreSessaoCaixa(t.conexao, nova); });
    });
    // Must come before aberto is read: when the call failed, the optional was never filled and
    // dereferencing it would be undefined.
    if (recusa) {
        anota(*recusa);
        recusou(*recusa);
        return QStringLiteral("abertura recusada: ") + *recusa;
    }
    // The second way to be refused: the call ran through but answered with a Recusa instead of a
    // CaixaAberto.
    if (const auto* r = std::get_if<caixa::Recusa>(&*aberto)) {
        anota(r->mensagem);
        recusou(r->mensagem, t.id_caixa != 0 ? QStringLiteral("caixa já aberto") : QString());
        if (t.id_caixa == 0)
            quebra(QStringLiteral("abertura de caixa"),
                   QStringLiteral("o terminal %1 sem caixa teve a abertura recusada: %2").arg(t.nome, r->mensagem));
        return QStringLiteral("abertura recusada: ") + r->mensagem;
    }
    // Checked before the next assignment overwrites t.id_caixa, since the message needs the number
    // of the session that was already open.
    if (t.id_caixa != 0)
        quebra(QStringLiteral("abertura de caixa"),
               QStringLiteral("o terminal %1 abriu um segundo caixa com o %2 aberto").arg(t.nome).arg(t.id_caixa));
    t.id_caixa = std::get<caixa::CaixaAberto>(*aberto).id_caixa;
    // Saldo and cash start equal, as nothing has been paid by card yet; the empty third value
    // means not closed.
    sessoes_[t.id_caixa] = {inicial, inicial, std::nullopt};
    return QStringLiteral("caixa %1 aberto com %2; ").arg(t.id_caixa).arg(reais(inicial)) +
           imprimeComprovanteCaixa(t, t.id_caixa, false, {}, inicial);
}


QString Noite::suprimento(Terminal& t)
{
    const Centavos valor = 1000 * dado_.entre(1, 10);
    const CaixaItem linha = LinhaDinheiro(t, valor, QStringLiteral("E"), classificacao_caixa::kSuprimento);
    const auto recusa = noTerminal(t, [&] {
        return tenta(QStringLiteral("Não foi possível gravar o suprimento."), [&] { InserirCaixaItem(linha); });
    });
    // A refused supply leaves the model untouched, so the expected drawer stays as it was.
    if (recusa) {
        anota(*recusa);
        recusou(*recusa);
        return QStringLiteral("suprimento recusado: ") + *recusa;
    }
    // Both figures grow together, which keeps their difference, reported as card at the closing,
    // unchanged.
    sessoes_[t.id_caixa].saldo += valor;
    sessoes_[t.id_caixa].dinheiro += valor;
    return QStringLiteral("suprimento de %1 no caixa %2").arg(reais(valor)).arg(t.id_caixa);
}

// Draws the amount as a percentage of the cash in the drawer: with 5000 held, 130 gives 6500, to
// be refused, and 10 gives 500. The floor of 100 means an empty drawer still gets a withdrawal
// tried, and that one must be refused too.
QString Noite::retirada(Terminal& t)
{
    SessaoModelo& s = sessoes_[t.id_caixa];
    // now and then more than the drawer holds
    const Centavos valor = std::max<Centavos>(100, (s.dinheiro * dado_.entre(10, 130)) / 100);
    const CaixaItem linha = LinhaDinheiro(t, valor, QStringLiteral("S"), classificacao_caixa::kRetirada);
    const auto recusa = noTerminal(t, [&] {
        return tenta(QStringLiteral("Não foi possível gravar a retirada."), [&] { InserirSaidaDinheiroCaixa(linha); });
    });
    if (recusa) {
        anota(*recusa);
        recusou(*recusa, valor > s.dinheiro ? QStringLiteral("gaveta sem dinheiro") : QString());
        // A refusal breaks the rule only when the cash covered the amount and no fault was active;
        // a withdrawal of exactly the cash held must pass.
        if (valor <= s.dinheiro && falhaAtiva_.isEmpty())
            quebra(QStringLiteral("dinheiro da gaveta"),
                   QStringLiteral("retirada de %1 recusada com %2 na gaveta: %3").arg(reais(valor), reais(s.dinheiro), *recusa));
        return QStringLiteral("retirada de %1 recusada: %2").arg(reais(valor), *recusa);
    }
    if (valor > s.dinheiro)
        quebra(QStringLiteral("dinheiro da gaveta"),
               QStringLiteral("retirada de %1 aceita com %2 na gaveta do caixa %3")
                   .arg(reais(valor), reais(s.dinheiro))
                   .arg(t.id_caixa));
    // Subtracted only after the checks above, which compare against the cash held before the
    // withdrawal.
    s.saldo -= valor;
    s.dinheiro -= valor;
    return QStringLiteral("retirada de %1 do caixa %2").arg(reais(valor)).arg(t.id_caixa);
}


// Closes the session with the model's own figures as the clerk's count, and expects success unless
// a fault is active or a sale's closing is still pending in this session.
QString Noite::fechaCaixa(Terminal& t)
{
    const SessaoModelo& s = sessoes_[t.id_caixa];
    caixa::FechamentoSessaoCaixa f;
    f.id_empresa = kEmpresa;
    f.id_caixa = t.id_caixa;
    f.id_usuario = t.usuario;
    f.periodo = caixa::Noite;
    // the clerk counts the drawer: the cash, and the card slips
    f.valores.dinheiro = static_cast<double>(s.dinheiro) / 100.0;
    // What is not cash counts as card: a saldo of 12000 with 9000 in cash is reported as 30.0.
    f.valores.cartao = static_cast<double>(s.saldo - s.dinheiro) / 100.0;
    bool fechou = false;
    // a sale whose closing in this session waits for the authority holds the session open
    const bool pendente = std::any_of(abertas_.begin(), abertas_.end(),
                                      [&](const auto& a) { return a.second.caixaDoPendente == t.id_caixa; });
    const auto recusa = noTerminal(t, [&] {
        return tenta(QStringLiteral("Não foi possível fechar o caixa."),
                     [&] { fechou = caixa::FechaSessaoCaixa(t.conexao, f); });
    });
    // Refused covers both an error text and a call that returned without error but left fechou
    // false; the latter is reported as "fechado antes".
    if (recusa || !fechou) {
        if (recusa)
            anota(*recusa);
        recusou(recusa.value_or(QStringLiteral("fechado antes")), pendente ? QStringLiteral("fechamento do caixa aguardando a SEFAZ") : QString());
        if (falhaAtiva_.isEmpty() && !pendente)
            quebra(QStringLiteral("fechamento de caixa"), QStringLiteral("o caixa %1 aberto não fechou: %2")
                                                               .arg(t.id_caixa)
                                                               .arg(recusa.value_or(QStringLiteral("fechado antes"))));
        return QStringLiteral("fechamento do caixa %1 recusado").arg(t.id_caixa);
    }
    if (pendente)
        quebra(QStringLiteral("fechamento de caixa"),
               QStringLiteral("o caixa %1 fechou com o fechamento de uma venda aguardando a SEFAZ").arg(t.id_caixa));
    sessoes_[t.id_caixa].fechadaCom = s.saldo;
    fechouAgora_ = true;
    // Kept aside because t.id_caixa is zeroed below while the returned text still names the
    // session.
    const int fechado = t.id_caixa;
    const QString comprovante = imprimeComprovanteCaixa(t, fechado, true, f.valores, 0);
    // Zero marks the terminal as having no session, which is what abreCaixa reads to decide
    // whether the next opening should succeed.
    t.id_caixa = 0;
    return QStringLiteral("caixa %1 fechado com %2; %3").arg(fechado).arg(reais(s.saldo)).arg(comprovante);
}


}  // namespace qvx::noite
