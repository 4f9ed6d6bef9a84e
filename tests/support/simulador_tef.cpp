/*
 * Plays a card-payment manager in memory and raises the program's callbacks synchronously, inside
 * the call that causes them. CRT builds a response, queues it in pendentes_ and hands over to
 * conclui, which prints and confirms the whole queue once the printer reports nothing left to pay.
 * Calls are logged as text in chamadas, so a test can check their order.
 */
#include "support/simulador_tef.h"

#include "platform/dispositivo_erro.h"

namespace qvx::test {

using ecf::GerenciadorTEF;

SimuladorTEF::SimuladorTEF()
{
    habilitados = {GerenciadorTEF::gpTefDial, GerenciadorTEF::gpCliSiTef};
}

void SimuladorTEF::chamada(const QString& nome, const QStringList& argumentos)
{
    // Recorded before the throw, so a simulated failure still leaves its trace. A CRT of 10.5 on
    // index "01", coupon "123" and currency 9 reads "CRT|10.50|01|123|9".
    chamadas << (QStringList(nome) + argumentos).join(QLatin1Char('|'));
    if (nome == falharEm)
        throw EDispositivoErro(QStringLiteral("Falha simulada em ") + nome);
}

void SimuladorTEF::SetGPAtual(GerenciadorTEF gp)
{
    // Written straight to the log instead of through chamada, so falharEm has no effect on this
    // call.
    chamadas << QStringLiteral("SetGPAtual|%1").arg(static_cast<int>(gp));
    gp_ = gp;
}

void SimuladorTEF::Inicializar(GerenciadorTEF gp)
{
    chamada(QStringLiteral("Inicializar"), {QString::number(static_cast<int>(gp))});
    // Reached only when chamada did not throw: a start that fails leaves the manager
    // uninitialised.
    inicializados_.insert(gp);
}

void SimuladorTEF::DesInicializar(GerenciadorTEF gp)
{
    chamada(QStringLiteral("DesInicializar"), {QString::number(static_cast<int>(gp))});
    inicializados_.remove(gp);
}

void SimuladorTEF::AtivarGP(GerenciadorTEF gp)
{
    chamada(QStringLiteral("AtivarGP"), {QString::number(static_cast<int>(gp))});
}

void SimuladorTEF::ADM(GerenciadorTEF gp)
{
    chamada(QStringLiteral("ADM"), {QString::number(static_cast<int>(gp))});
    if (roteiroADM)
        roteiroADM(*this);
}

bool SimuladorTEF::CRT(double valor, const QString& indiceECF, const QString& documentoVinculado, int moeda)
{
    chamada(QStringLiteral("CRT"),
            {QString::number(valor, 'f', 2), indiceECF, documentoVinculado, QString::number(moeda)});
    const ecf::RequisicaoTEF requisicao{QStringLiteral("CRT"), proximoId_++};
    if (OnAntesFinalizarRequisicao)
        OnAntesFinalizarRequisicao(requisicao);
    if (OnMudaEstadoReq)
        OnMudaEstadoReq(ecf::EstadoTransacaoTEF::etEnviando);
    if (OnMudaEstadoResp)
        OnMudaEstadoResp(ecf::EstadoTransacaoTEF::etConcluido);
    if (recusarCRT) {
        if (OnExibeMsg)
            OnExibeMsg(ecf::OperacaoMensagem::opmOK, QStringLiteral("Transação não aprovada"));
        return false;
    }
    // Without a handler, or with an answer other than 1, nothing is queued and no NSU is used up.
    if (!OnComandaECFPagamento || OnComandaECFPagamento(indiceECF, valor) != 1)
        return false;

    ecf::RespostaTEF resposta;
    resposta.header = requisicao.header;
    resposta.id = requisicao.id;
    resposta.rede = QStringLiteral("REDE");
    resposta.NSU = QStringLiteral("000%1").arg(proximoNSU++);
    resposta.valorTotal = valor;
    resposta.campo11 = QStringLiteral("10");
    pendentes_.append({resposta, indiceECF, documentoVinculado});
    return conclui();
}

// Once the coupon is paid: closes it, prints each pending receipt and confirms them all.
bool SimuladorTEF::conclui()
{
    // With 50.00 due and 30.00 paid, 20.00 is missing: the transaction stays queued and CRT still
    // returns true. The payment that covers the rest closes the coupon for both. The half cent
    // absorbs rounding in the doubles.
    const double falta = OnInfoECF ? OnInfoECF(ecf::InfoECF::ineSubTotal).toDouble() : 0;
    if (falta > 0.005)
        return true;
    if (!OnComandaECF || OnComandaECF(ecf::OperacaoECF::opeFechaCupom) != 1)
        return false;
    // A failure in this loop returns with the queue intact, so CancelarTransacoesPendentes can
    // still count and drop those transactions.
    for (const Pendente& p : pendentes_) {
        if (OnComandaECFAbreVinculado(p.coo, p.indiceECF, p.resposta.valorTotal) != 1)
            return false;
        const QStringList via = {QStringLiteral("COMPROVANTE DE CARTAO"),
                                 QStringLiteral("NSU: ") + p.resposta.NSU,
                                 QStringLiteral("VALOR: ") + QString::number(p.resposta.valorTotal, 'f', 2)};
        if (OnComandaECFImprimeVia(ecf::TipoRelatorioTEF::trVinculado, 1, via) != 1)
            return false;
        if (OnComandaECF(ecf::OperacaoECF::opeFechaVinculado) != 1)
            return false;
    }
    QVector<ecf::RespostaTEF> respostas;
    for (Pendente& p : pendentes_) {
        p.resposta.confirmada = true;
        respostas << p.resposta;
    }
    // Emptied before the event, so its handler finds nothing pending; it gets its own list of
    // responses.
    pendentes_.clear();
    confirmadas += respostas;
    if (OnDepoisConfirmarTransacoes)
        OnDepoisConfirmarTransacoes(respostas);
    return true;
}

void SimuladorTEF::CancelarTransacoesPendentes()
{
    chamadas << QStringLiteral("CancelarTransacoesPendentes");
    // The event runs while the transactions are still queued; they are counted and dropped after
    // it.
    if (OnAntesCancelarTransacao)
        OnAntesCancelarTransacao();
    transacoesCanceladas += pendentes_.size();
    pendentes_.clear();
}

}  // namespace qvx::test
