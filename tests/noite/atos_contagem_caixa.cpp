// Act family: the cash closing confirming its count. The clerk loads the session's list and
// counts the drawer; another terminal writes a withdrawal (a supply when the drawer holds too
// little) on that session meanwhile; the closing on the old count is refused with nothing
// written, and the count made again on the fresh list closes the session at what it holds.
// Expects the session open after the refused closing and closed at the drawer's sum after.

#include "noite/noite_interna.h"

namespace qvx::noite {

QString Noite::fechaCaixaComMovimentoNoMeio(Terminal& t)
{
    const bool pendente = std::any_of(abertas_.begin(), abertas_.end(),
                                      [&](const auto& a) { return a.second.caixaDoPendente == t.id_caixa; });
    // a fault this act, or a sale waiting for the authority in the session: the plain closing
    if (!falhaAtiva_.isEmpty() || pendente)
        return fechaCaixa(t);
    SessaoModelo& s = sessoes_[t.id_caixa];
    // the other terminal (the same one when the night has only one)
    Terminal* u = &t;
    for (const auto& x : terminais_)
        if (x.get() != &t) {
            u = x.get();
            break;
        }
    const auto contagem = [&] {
        caixa::FechamentoSessaoCaixa f;
        f.id_empresa = kEmpresa;
        f.id_caixa = t.id_caixa;
        f.id_usuario = t.usuario;
        f.periodo = caixa::Noite;
        f.valores.dinheiro = static_cast<double>(s.dinheiro) / 100.0;
        f.valores.cartao = static_cast<double>(s.saldo - s.dinheiro) / 100.0;
        f.marcaMovimentos = noTerminal(t, [&] { return caixa::MarcaMovimentosCaixa(t.conexao, kEmpresa, t.id_caixa); });
        return f;
    };
    const caixa::FechamentoSessaoCaixa antiga = contagem();
    // the other terminal's line on this session, within what the drawer holds
    const bool retira = s.dinheiro >= 200;
    const Centavos valor = retira ? 100 * dado_.entre(1, static_cast<int>(std::min<Centavos>(s.dinheiro / 200, 20)))
                                  : 1000;
    CaixaItem linha = LinhaDinheiro(t, valor, retira ? QStringLiteral("S") : QStringLiteral("E"),
                                    retira ? classificacao_caixa::kRetirada : classificacao_caixa::kSuprimento);
    const auto noMeio = noTerminal(*u, [&] {
        return tenta(QStringLiteral("Não foi possível gravar o movimento."), [&] {
            if (retira)
                InserirSaidaDinheiroCaixa(linha);
            else
                InserirCaixaItem(linha);
        });
    });
    if (noMeio) {
        anota(*noMeio);
        recusou(*noMeio);
        return QStringLiteral("movimento no caixa %1 recusado: %2").arg(t.id_caixa).arg(*noMeio);
    }
    s.saldo += retira ? -valor : valor;
    s.dinheiro += retira ? -valor : valor;
    const auto fecha = [&](const caixa::FechamentoSessaoCaixa& f, bool& fechou) {
        return noTerminal(t, [&] {
            return tenta(QStringLiteral("Não foi possível fechar o caixa."), [&] { fechou = caixa::FechaSessaoCaixa(t.conexao, f); });
        });
    };
    bool fechou = false;
    const std::optional<QString> velha = fecha(antiga, fechou);
    const int situacao = static_cast<int>(
        test::numero(QStringLiteral("select id_situacao from caixa where id_empresa = 1 and id_caixa = %1").arg(t.id_caixa)));
    if (fechou || !velha || !velha->contains(QStringLiteral("mudou depois que a lista foi carregada")) ||
        situacao != situacao::kAtivo) {
        quebra(QStringLiteral("fechamento de caixa confere a contagem"),
               QStringLiteral("o caixa %1 contado antes de %2 de %3 no %4: %5 (situação %6)")
                   .arg(t.id_caixa)
                   .arg(retira ? QStringLiteral("uma retirada") : QStringLiteral("um suprimento"), reais(valor), u->nome,
                        fechou ? QStringLiteral("fechou") : velha.value_or(QStringLiteral("nada dito")))
                   .arg(situacao));
        return QString();
    }
    anota(*velha);
    recusou(*velha, QStringLiteral("movimento do caixa depois da contagem"));
    // the list loaded again, the drawer counted again
    const std::optional<QString> nova = fecha(contagem(), fechou);
    if (nova || !fechou) {
        if (nova)
            anota(*nova);
        recusou(nova.value_or(QStringLiteral("fechado antes")));
        return QStringLiteral("fechamento do caixa %1 contado de novo recusado").arg(t.id_caixa);
    }
    s.fechadaCom = s.saldo;
    fechouAgora_ = true;
    const int fechado = t.id_caixa;
    caixa::ValoresInformados valores;
    valores.dinheiro = static_cast<double>(s.dinheiro) / 100.0;
    valores.cartao = static_cast<double>(s.saldo - s.dinheiro) / 100.0;
    const QString comprovante = imprimeComprovanteCaixa(t, fechado, true, valores, 0);
    t.id_caixa = 0;
    return QStringLiteral("caixa %1 contado, %2 de %3 no %4, recontado e fechado com %5; %6")
        .arg(fechado)
        .arg(retira ? QStringLiteral("retirada") : QStringLiteral("suprimento"), reais(valor), u->nome, reais(s.saldo), comprovante);
}

}  // namespace qvx::noite
