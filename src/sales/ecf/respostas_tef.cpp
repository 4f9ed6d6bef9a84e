/*
 * Translates the card-payment manager's requests into printer calls and the printer's condition
 * into the short texts the manager reads. The commands expect an active printer, since they do not
 * activate it themselves; only RespondeInfoECF does. Closing, cancelling, subtotal and payment
 * read the state at each call to choose between the fiscal and non-fiscal variant.
 */
#include "sales/ecf/respostas_tef.h"

#include "platform/ecf/espera.h"

namespace qvx::ecf {

const QString kPerguntaOutrasFormasPagamento =
    QStringLiteral("Gostaria de continuar a transação com outra(s) forma(s) de pagamento ?");

namespace {

bool naoFiscal(TQvxECF& ecf) { return ecf.Estado() == EstadoECF::estNaoFiscal; }

QString letraEstado(EstadoECF estado)
{
    switch (estado) {
    case EstadoECF::estLivre: return QStringLiteral("L");
    case EstadoECF::estVenda: return QStringLiteral("V");
    case EstadoECF::estPagamento: return QStringLiteral("P");
    case EstadoECF::estRelatorio: return QStringLiteral("R");
    case EstadoECF::estNaoFiscal: return QStringLiteral("N");
    // Every other state reads "O", among them a printer that requires its Z reduction.
    default: return QStringLiteral("O");
    }
}

}  // namespace

void ExecutaOperacaoECF(TQvxECF& ecf, OperacaoECF operacao, const QString& observacao)
{
    switch (operacao) {
    case OperacaoECF::opeAbreGerencial:
        ecf.AbreRelatorioGerencial();
        break;
    case OperacaoECF::opeFechaGerencial:
    case OperacaoECF::opeFechaVinculado:
        ecf.FechaRelatorio();
        break;
    case OperacaoECF::opePulaLinhas:
        // The paper is fed before the cut, so that the last printed lines are past the blade.
        ecf.PulaLinhas(ecf.LinhasEntreCupons());
        ecf.CortaPapel();
        Espera(200);
        break;
    case OperacaoECF::opeSubTotalizaCupom:
        SubtotalizaECF(ecf, 0, observacao);
        break;
    case OperacaoECF::opeFechaCupom:
        if (naoFiscal(ecf))
            ecf.FechaNaoFiscal(observacao);
        else
            ecf.FechaCupom(observacao);
        break;
    case OperacaoECF::opeCancelaCupom:
        if (naoFiscal(ecf))
            ecf.CancelaNaoFiscal();
        else
            ecf.CancelaCupom();
        break;
    // Accepted without printing, so comandoImpressora still answers 1 for it when the printer is
    // active.
    case OperacaoECF::opeImprimePagamentos:
        break;
    }
}

void SubtotalizaECF(TQvxECF& ecf, double descontoAcrescimo, const QString& observacao)
{
    if (naoFiscal(ecf))
        ecf.SubtotalizaNaoFiscal(descontoAcrescimo, observacao);
    else
        ecf.SubtotalizaCupom(descontoAcrescimo, observacao);
}

void EfetuaPagamentoECF(TQvxECF& ecf, const QString& indice, double valor)
{
    if (naoFiscal(ecf))
        ecf.EfetuaPagamentoNaoFiscal(indice, valor);
    else
        ecf.EfetuaPagamento(indice, valor);
}

QString RespondeInfoECF(TQvxECF& ecf, const TQvxTEFD& tef, GerenciadorTEF gp, InfoECF informacao)
{
    if (!ecf.Ativo()) {
        try {
            ecf.Ativar();
        } catch (const std::exception&) {
            // All three conditions must hold for the "R": a subtotal request, another manager or
            // one already started gets the original exception again.
            const bool gpSemEstado = gp == GerenciadorTEF::gpCliSiTef || gp == GerenciadorTEF::gpVeSPague;
            if (!tef.Inicializado(gp) && informacao == InfoECF::ineEstadoECF && gpSemEstado)
                return QStringLiteral("R");
            throw;
        }
    }
    switch (informacao) {
    case InfoECF::ineSubTotal:
        // What is still to be paid: a subtotal of 50.00 with 20.00 already paid answers "30.00",
        // always with a point and two decimals.
        return QString::number(ecf.Subtotal() - ecf.TotalPago(), 'f', 2);
    case InfoECF::ineTotalAPagar:
        return QStringLiteral("0");
    case InfoECF::ineEstadoECF:
        break;
    }
    return letraEstado(ecf.Estado());
}

}  // namespace qvx::ecf
