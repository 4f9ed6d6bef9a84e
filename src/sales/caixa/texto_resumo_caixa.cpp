/*
 * Lays out a cash session's figures as one tagged string for the printer. The string grows from
 * top to bottom: one helper appends a label with its value, two others turn money and counts into
 * text for it, and rules part the blocks. The order of the calls is therefore the order on paper,
 * and the figures print as the session's status holds them.
 */
#include "sales/caixa/texto_resumo_caixa.h"

#include "platform/brformat.h"
#include "platform/escpos/pos_tags.h"
#include "shell/ufuncoes.h"

namespace qvx::caixa {

QString TextoResumoCaixa(const StatusCaixa& c, int colunas)
{
    // regra carries its own line end, so a block is closed by appending regra alone, while the
    // other pieces add fim themselves.
    const QString fim = QStringLiteral("\r\n");
    const QString regra = QStringLiteral("</linha_simples>") + fim;
    QString t = QStringLiteral("</zera>") + AcertaTexto(QStringLiteral(" INFORMACÕES CAIXA "), QStringLiteral("C"), colunas,
                                                       QStringLiteral("*")) +
                fim + regra;
    // the value fills what the label leaves of the line; a name or state of the database
    // prints as typed
    const auto linha = [&](const QString& rotulo, const QString& valor) {
        // Padding comes before escaping, so the width is measured on the unescaped text. STATUS
        // has 6 characters, so at 42 columns its value gets 36. The longest label, TX. SERVIÇO /
        // ENTREGA, has 21, so colunas must be larger than that to leave the value room.
        t += rotulo + escpos::escaparTexto(AcertaTexto(valor, QStringLiteral("D"), colunas - int(rotulo.size()))) + fim;
    };
    const auto dinheiro = [&](const QString& rotulo, double valor) {
        // The currency sign is part of the value handed to linha, so its three characters count in
        // the value's width.
        linha(rotulo, QStringLiteral("R$ ") + br::formatFloat(QStringLiteral("0.00"), valor));
    };
    const auto numero = [&](const QString& rotulo, int valor) { linha(rotulo, QString::number(valor)); };

    linha(QStringLiteral("STATUS"), c.desc_status);
    linha(QStringLiteral("DATA DE ABERTURA"), TextoData(c.data_abertura));
    linha(QStringLiteral("DATA DE FECHAMENTO"), TextoData(c.data_fechamento));
    linha(QStringLiteral("HORA DE ABERTURA"), TextoHora(c.hora_abertura));
    linha(QStringLiteral("HORA DE FECHAMENTO"), TextoHora(c.hora_fechamento));
    dinheiro(QStringLiteral("CAIXA INICIAL"), c.valor_inicial);
    t += regra;
    dinheiro(QStringLiteral("VENDAS MESA"), c.total_mesa);
    dinheiro(QStringLiteral("VENDAS DELIVERY"), c.total_delivery);
    dinheiro(QStringLiteral("VENDAS BALCÃO"), c.total_balcao);
    dinheiro(QStringLiteral("VENDAS COMANDA"), c.total_comanda);
    dinheiro(QStringLiteral("VENDAS PDV"), c.total_pdv);
    t += regra;
    dinheiro(QStringLiteral("TX. SERVIÇO / ENTREGA"), c.acrescimo_venda);
    dinheiro(QStringLiteral("COUVERT ARTÍSTICO"), c.valor_couvert);
    dinheiro(QStringLiteral("DESCONTOS"), c.total_descontos);
    t += regra;
    dinheiro(QStringLiteral("DINHEIRO"), c.total_pagamento_dinheiro);
    dinheiro(QStringLiteral("CARTAO DÉBITO"), c.total_pagamento_debito);
    dinheiro(QStringLiteral("CARTÃO CRÉDITO"), c.total_pagamento_credito);
    dinheiro(QStringLiteral("CHEQUE"), c.total_pagamento_cheque);
    dinheiro(QStringLiteral("CREDIÁRIO"), c.total_pagamento_fiado);
    dinheiro(QStringLiteral("OUTRA FORMA"), c.total_pagamento_outra);
    t += regra;
    dinheiro(QStringLiteral("SUPRIMENTO"), c.total_suprimento);
    dinheiro(QStringLiteral("RETIRADA"), c.total_retirada);
    t += regra;
    dinheiro(QStringLiteral("OUTROS DÉBITOS"), c.total_outros_debitos);
    dinheiro(QStringLiteral("OUTROS CRÉDITOS"), c.total_outros_creditos);
    dinheiro(QStringLiteral("ESTORNO DE VENDAS"), c.total_estorno);
    t += regra;
    dinheiro(QStringLiteral("SALDO ATUAL"), c.saldo);
    dinheiro(QStringLiteral("SALDO INFORMADO"), c.total_informado);
    dinheiro(QStringLiteral("DIFERENÇA"), c.diferenca);
    t += regra;
    numero(QStringLiteral("QTD. VENDAS MESA"), c.qtde_vendas_mesa);
    numero(QStringLiteral("QTD. VENDAS DELIVERY"), c.qtde_vendas_delivery);
    numero(QStringLiteral("QTD. VENDAS BALCÃO"), c.qtde_vendas_balcao);
    numero(QStringLiteral("QTD. VENDAS COMANDA"), c.qtde_vendas_comanda);
    numero(QStringLiteral("QTD. VENDAS PDV"), c.qtde_vendas_pdv);
    t += regra;
    linha(QStringLiteral("USUÁRIO"), c.nome_usuario);
    linha(QStringLiteral("USUÁRIO FECH."), c.nome_usuario_fechamento);
    linha(QStringLiteral("TERMINAL"), c.terminal);
    t += regra;
    // The note goes out through the line-wise escape instead of linha, so its length is not fitted
    // to colunas.
    t += escpos::escaparTextoLinhas(c.observacao) + fim;
    // The cut comes last: text appended after it would land on the next slip.
    t += QStringLiteral("</linha_simples></corte_total>") + fim;
    return t;
}

}  // namespace qvx::caixa
