#pragma once
// The card-payment manager (TEF) as the system drives it: the manager chosen (GP), its
// start and administrative menu, the card transaction of a coupon and the pending ones;
// and the events through which the manager asks the program to print on the fiscal
// printer, to tell its state and to show its messages. A driver implements the operations
// for the managers it speaks to; NovoTEFD gives the one installed. Every failure raises
// EDispositivoErro with a Portuguese text.

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>

#include "platform/prompt.h"

namespace qvx::ecf {

// The managers, in the order of the settings form's list ("Todos" first).
enum class GerenciadorTEF {
    gpNenhum,
    gpTefDial,
    gpTefDisc,
    gpHiperTef,
    gpCliSiTef,
    gpTefGpu,
    gpVeSPague,
    gpBanese,
    gpTefAuttar,
    gpGoodCard,
    gpFoxWin,
    gpCliDTEF,
    gpPetrocard,
    gpCrediShop,
    gpTicketCar,
    gpConvCard,
    gpCappta,
};
inline constexpr int kQuantidadeGerenciadoresTEF = 17;

// What the manager asks the fiscal printer to do.
enum class OperacaoECF {
    opeAbreGerencial,
    opeCancelaCupom,
    opeFechaCupom,
    opeSubTotalizaCupom,
    opeFechaGerencial,
    opePulaLinhas,
    opeImprimePagamentos,
    opeFechaVinculado,
};
// "opeAbreGerencial" ...
QString NomeOperacaoECF(OperacaoECF operacao);

// What the manager asks about the fiscal printer.
enum class InfoECF { ineSubTotal, ineEstadoECF, ineTotalAPagar };

enum class TipoRelatorioTEF { trGerencial, trVinculado };

enum class OperacaoMensagem {
    opmOK,
    opmYesNo,
    opmExibirMsgOperador,
    opmRemoverMsgOperador,
    opmExibirMsgCliente,
    opmRemoverMsgCliente,
    opmDestaqueVia,
};

// The stages of a request and of its answer, as the manager reports them.
enum class EstadoTransacaoTEF {
    etNenhum,
    etCriando,
    etEnviando,
    etAguardando,
    etProcessando,
    etConcluido,
};
QString NomeEstadoTransacaoTEF(EstadoTransacaoTEF estado);

// A request as it leaves for the manager.
struct RequisicaoTEF {
    QString header;
    int id = 0;
};

// A manager's answer to a card transaction.
struct RespostaTEF {
    QString header;
    int id = 0;
    QString rede;
    QString NSU;
    double valorTotal = 0;
    QString campo11;
    bool confirmada = false;
};

class TQvxTEFD {
public:
    virtual ~TQvxTEFD() = default;

    // Settings.
    bool MultiplosCartoes = false;
    bool AutoAtivarGP = false;
    bool ChqEmGerencial = false;
    bool AutoEfetuarPagamento = false;
    int EsperaSleep = 250;  // ms between the polls of the manager's answer
    int EsperaSTS = 7;      // s waited for the manager's status file
    double ValorMaxSaque = 0;
    bool SuportaSaque = true;
    bool SuportaDesconto = true;
    // How the program names itself to the manager.
    QString NomeAplicacao;
    QString VersaoAplicacao;
    QString RazaoSocial;
    QString SoftwareHouse;

    virtual GerenciadorTEF GPAtual() const = 0;
    virtual void SetGPAtual(GerenciadorTEF gp) = 0;
    // The manager is switched on in this installation.
    virtual bool Habilitado(GerenciadorTEF gp) const = 0;
    virtual bool Inicializado(GerenciadorTEF gp) const = 0;
    virtual void Inicializar(GerenciadorTEF gp) = 0;
    virtual void DesInicializar(GerenciadorTEF gp) = 0;
    virtual void AtivarGP(GerenciadorTEF gp) = 0;
    virtual void ADM(GerenciadorTEF gp) = 0;
    // A card payment of `valor` on the printer's payment form `indiceECF`, linked to the
    // coupon `documentoVinculado`. False when refused or cancelled.
    virtual bool CRT(double valor, const QString& indiceECF, const QString& documentoVinculado, int moeda) = 0;
    virtual void CancelarTransacoesPendentes() = 0;

    // Events. Those that command the printer answer 1 when done, 0 when the printer failed.
    std::function<int(OperacaoECF)> OnComandaECF;
    std::function<int(const QString& coo, const QString& indiceECF, double valor)> OnComandaECFAbreVinculado;
    std::function<int(TipoRelatorioTEF tipo, int via, const QStringList& linhas)> OnComandaECFImprimeVia;
    std::function<int(const QString& indiceECF, double valor)> OnComandaECFPagamento;
    std::function<int(double descontoAcrescimo)> OnComandaECFSubtotaliza;
    std::function<QString(InfoECF)> OnInfoECF;
    // The answer counts for opmYesNo only.
    std::function<PromptAnswer(OperacaoMensagem, const QString& texto)> OnExibeMsg;
    std::function<void(const QString& arquivo, int segundos, bool& interromper)> OnAguardaResp;
    std::function<void()> OnAntesCancelarTransacao;
    std::function<void(const RequisicaoTEF&)> OnAntesFinalizarRequisicao;
    std::function<void(const QVector<RespostaTEF>& pendentes)> OnDepoisConfirmarTransacoes;
    std::function<void(bool bloqueia, bool& tratado)> OnBloqueiaMouseTeclado;
    std::function<void(EstadoTransacaoTEF)> OnMudaEstadoReq;
    std::function<void(EstadoTransacaoTEF)> OnMudaEstadoResp;
    std::function<void(bool& tratado)> OnRestauraFocoAplicacao;
};

using FabricaTEFD = std::function<std::unique_ptr<TQvxTEFD>()>;

// The manager of the installed driver; the driverless one until a driver is registered.
std::unique_ptr<TQvxTEFD> NovoTEFD();
// Registering again replaces; an empty factory restores the driverless manager.
void RegistraDriverTEFD(FabricaTEFD fabrica);

}  // namespace qvx::ecf
