/*
 * Works out a sale closing's money from the values passed in, with no database or dialog: a
 * refusal goes back as a value holding its message. CalculaTotais yields the change,
 * EscolheLinhaTroco picks the line that gives it, and DeduzTroco builds on that choice for payment
 * lists that may hold advances. PagamentosEncerramento takes a line index and the change to fill
 * the closing's slots. Line indexes count from 0, with -1 for no line.
 */
#include "sales/fechamento/calculo_fechamento_venda.h"

#include <algorithm>

#include "platform/rounding.h"

namespace qvx::fechamento {

// With items of 59.90, a 10 percent discount and payments of 50 and 10, the discount is 5.99, the
// total 53.91 and the paid sum 60.00; the difference of -6.09 becomes a change of 6.09 and
// valor_restante stays 0.
TotaisFechamento CalculaTotais(double total_itens, TipoDescontoAcrescimo tipo, double valor,
                               const std::array<double, 3>& pagamentos)
{
    TotaisFechamento t;
    switch (tipo) {
    case TipoDescontoAcrescimo::DescontoPercentual:
        t.desconto = roundCents(total_itens * valor / 100.0);
        break;
    case TipoDescontoAcrescimo::DescontoValor:
        t.desconto = valor;
        break;
    case TipoDescontoAcrescimo::AcrescimoPercentual:
        t.acrescimo = roundCents(total_itens * valor / 100.0);
        break;
    case TipoDescontoAcrescimo::AcrescimoValor:
        t.acrescimo = valor;
        break;
    }
    t.valor_total_venda = roundCents(total_itens + t.acrescimo - t.desconto);
    t.total_pago = pagamentos[0] + pagamentos[1] + pagamentos[2];
    // Rounded before the sign test, so a binary residue in the sum of the payments cannot show up
    // as a tiny change or remainder.
    const double diferenca = roundCents(t.valor_total_venda - t.total_pago);
    if (diferenca >= 0) {
        t.valor_restante = diferenca;
    } else {
        t.valor_troco = -diferenca;
    }
    return t;
}

EscolhaTroco EscolheLinhaTroco(const LinhasPagamento& linhas, double troco, bool permiteTrocoTodasFormas)
{
    QList<ParcelaPagamento> lista;
    for (const LinhaPagamento& l : linhas) {
        ParcelaPagamento p;
        p.id_formapgto = l.id_formapgto;
        p.valor = l.valor;
        p.dinheiro = l.dinheiro;
        p.fiado = l.fiado;
        lista.append(p);
    }
    // The empty lines were copied too, so an index in the list is also the slot index.
    return EscolheLinhaTroco(lista, troco, permiteTrocoTodasFormas, LinhaDinheiro::Ultima);
}

EscolhaTroco EscolheLinhaTroco(const QList<ParcelaPagamento>& linhas, double troco, bool permiteTrocoTodasFormas,
                               LinhaDinheiro qual)
{
    EscolhaTroco e;
    if (troco <= 0)
        return e;
    int dinheiro = -1;
    // Primeira keeps the first cash line through dinheiro < 0; Ultima lets a later one overwrite
    // it. The value is not looked at yet.
    for (int i = 0; i < linhas.size(); ++i)
        if (linhas[i].id_formapgto > 0 && linhas[i].dinheiro && (dinheiro < 0 || qual == LinhaDinheiro::Ultima))
            dinheiro = i;
    if (dinheiro < 0 && !permiteTrocoTodasFormas) {
        e.recusa = RecusaPagamento{QStringLiteral("O valor recebido é superior ao valor da venda!")};
        return e;
    }
    if (dinheiro >= 0) {
        if (linhas[dinheiro].valor >= troco) {
            e.linha = dinheiro;
            return e;
        }
        if (!permiteTrocoTodasFormas) {
            e.recusa = RecusaPagamento{QStringLiteral(
                "Não é possivel devolver troco pois o valor recebido em dinheiro é insuficiente!")};
            return e;
        }
    }
    // This fallback needs more than the change, where the cash line above may equal it: for a
    // change of 10.00 a card line of 10.00 is passed over and one of 10.01 is taken.
    for (int i = 0; i < linhas.size(); ++i)
        if (linhas[i].valor > troco) {
            e.linha = i;
            return e;
        }
    e.recusa =
        RecusaPagamento{QStringLiteral("Não é possivel devolver troco em nenhuma forma de pagamento informada!")};
    return e;
}

DeducaoTroco DeduzTroco(const QList<ParcelaPagamento>& linhas, double troco, bool permiteTrocoTodasFormas)
{
    DeducaoTroco d;
    EscolhaTroco e = EscolheLinhaTroco(linhas, troco, permiteTrocoTodasFormas);
    // the list's first cash line may be an advance taken earlier, smaller than the change: the
    // cash taken now that covers the change gives it
    const auto primeiroDinheiro = std::find_if(linhas.begin(), linhas.end(), [](const ParcelaPagamento& l) {
        return l.id_formapgto > 0 && l.dinheiro;
    });
    if (e.recusa && primeiroDinheiro != linhas.end() && primeiroDinheiro->antecipado)
        for (int i = int(primeiroDinheiro - linhas.begin()) + 1; i < linhas.size(); ++i)
            if (linhas[i].id_formapgto > 0 && linhas[i].dinheiro && !linhas[i].antecipado && linhas[i].valor >= troco) {
                e = EscolhaTroco{i, std::nullopt};
                break;
            }
    d.recusa = e.recusa;
    d.linhaForma = e.linha;
    if (e.linha < 0)
        return d;
    d.id_forma_troco = linhas[e.linha].id_formapgto;
    // The form is searched again from the top because the chosen line may itself be an advance. If
    // 100 in cash came in advance for a total of 80, no line can be deducted from and the 20 goes
    // to devolucaoCaixa.
    for (int i = 0; i < linhas.size(); ++i)
        if (linhas[i].id_formapgto == d.id_forma_troco && !linhas[i].antecipado && linhas[i].valor >= troco) {
            d.linhaDeducao = i;
            return d;
        }
    d.devolucaoCaixa = troco;
    return d;
}

std::optional<RecusaPagamento> VerificaFormasPagamento(const LinhasPagamento& linhas)
{
    const QString repetida = QStringLiteral("Forma de pagamento informada mais de uma vez!");
    const int f1 = linhas[0].id_formapgto, f2 = linhas[1].id_formapgto, f3 = linhas[2].id_formapgto;
    // line 1 is compared even when empty: an emptied line 1 beside an empty line is refused
    if (f1 == f2)
        return RecusaPagamento{repetida, 1};
    if (f1 == f3)
        return RecusaPagamento{repetida, 2};
    // Two unused lines both hold form 0, so equality counts here only for a real form: 5, 0, 0
    // passes.
    if (f2 == f3 && f2 > 0)
        return RecusaPagamento{repetida, 2};
    for (int i = 0; i < 3; ++i)
        if (linhas[i].valor > 0 && linhas[i].id_formapgto <= 0)
            return RecusaPagamento{QStringLiteral("Forma de pagamento não informada!"), i};
    return std::nullopt;
}

QList<PagamentoEncerramento> PagamentosEncerramento(const LinhasPagamento& linhas, int linhaTroco, double troco)
{
    QList<PagamentoEncerramento> pagamentos;
    // Empty lines are kept so that position still means slot. A linhaTroco of -1 matches no slot
    // and leaves each change at 0.
    for (int i = 0; i < 3; ++i)
        pagamentos.append({linhas[i].id_formapgto, linhas[i].valor, i == linhaTroco ? troco : 0.0});
    return pagamentos;
}

}  // namespace qvx::fechamento
