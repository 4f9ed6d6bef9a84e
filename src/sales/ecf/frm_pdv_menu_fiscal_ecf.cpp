/*
 * Lets the operator print the fiscal readings and run the card-payment manager's administration
 * from one dialog. Each button hands its action to executa, which opens the printer when asked,
 * shows a failure and closes the printer at the end. The manager works the other way round: while
 * ADM runs, it calls back through the events tied in ligaEventosTEF, and those activate the
 * printer on demand. Both paths share the one QvxECF, so a callback finds it already active after
 * the first request.
 */
#include "sales/ecf/frm_pdv_menu_fiscal_ecf.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/ecf/espera.h"
#include "platform/environment.h"
#include "platform/prompt.h"
#include "platform/scope_guard.h"
#include "sales/ecf/configuracao_ecf_terminal.h"
#include "sales/ecf/respostas_tef.h"
#include "shell/rec_proj.h"

namespace qvx::ecf {
namespace {

QString s(const char* texto) { return QString::fromUtf8(texto); }

}  // namespace

// Both devices exist before the body runs, because the configuration calls and the event wiring
// dereference them. The events are tied here, ahead of the first Inicializar in btTEFClick, so the
// manager has its answers from the start.
TfrmPDVMenuFiscalECF::TfrmPDVMenuFiscalECF(QWidget* parent)
    : QDialog(parent), QvxECF(NovoECF()), QvxTEFD(NovoTEFD())
{
    setObjectName(QStringLiteral("frmPDVMenuFiscalECF"));
    setWindowTitle(QStringLiteral("Menu Fiscal - ECF"));
    criaControles();
    ConfiguraECFTerminal(*QvxECF);
    ConfiguraTEFTerminal(*QvxTEFD);
    tipo_tef = GerenciadorTEFTerminal();
    ligaEventosTEF();
}

TfrmPDVMenuFiscalECF::~TfrmPDVMenuFiscalECF()
{
    // executa already releases the printer after each button; this covers a printer still active
    // when the window is destroyed.
    if (QvxECF->Ativo())
        QvxECF->Desativar();
}

void TfrmPDVMenuFiscalECF::criaControles()
{
    // The layout order is the order of creation: the botao helper appends each button at once, so
    // moving a call moves the button on the screen.
    auto* l = new QVBoxLayout(this);
    const auto botao = [this, l](const char* nome, const QString& legenda) {
        auto* b = new QPushButton(legenda, this);
        b->setObjectName(QString::fromLatin1(nome));
        l->addWidget(b);
        return b;
    };
    btLeituraX = botao("btLeituraX", QStringLiteral("Leitura X"));
    btReducaoZ = botao("btReducaoZ", s("Redução Z"));
    btLeituraMF = botao("btLeituraMF", QStringLiteral("Leitura MF"));
    btLeituraMFS = botao("btLeituraMFS", QStringLiteral("Leitura MFS"));

    auto* grupo = new QGroupBox(s("Intervalo para leitura de Memória Fiscal"), this);
    auto* f = new QFormLayout(grupo);
    // The two radio buttons share the group box as parent, which makes Qt keep them mutually
    // exclusive; dates are the initial choice.
    rbIntervaloData = new QRadioButton(s("Emissão por intervalo de data"), grupo);
    rbIntervaloData->setObjectName(QStringLiteral("rbIntervaloData"));
    rbIntervaloData->setChecked(true);
    // The dates start as the current month so far: opened on 17 March, the range reads 1 March to
    // 17 March.
    const QDate hoje = environment::now().date();
    edDataDe = new QDateEdit(QDate(hoje.year(), hoje.month(), 1), grupo);
    edDataDe->setObjectName(QStringLiteral("edDataDe"));
    edDataAte = new QDateEdit(hoje, grupo);
    edDataAte->setObjectName(QStringLiteral("edDataAte"));
    for (QDateEdit* e : {edDataDe, edDataAte}) {
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        e->setCalendarPopup(true);
    }
    rbIntervaloCOO = new QRadioButton(s("Emissão por intervalo de COO"), grupo);
    rbIntervaloCOO->setObjectName(QStringLiteral("rbIntervaloCOO"));
    edCOODe = new QSpinBox(grupo);
    edCOODe->setObjectName(QStringLiteral("edCOODe"));
    edCOOAte = new QSpinBox(grupo);
    edCOOAte->setObjectName(QStringLiteral("edCOOAte"));
    for (QSpinBox* e : {edCOODe, edCOOAte}) {
        e->setRange(0, 999999);
        e->setValue(1);
    }
    f->addRow(rbIntervaloData);
    f->addRow(QStringLiteral("De:"), edDataDe);
    f->addRow(s("Até:"), edDataAte);
    f->addRow(rbIntervaloCOO);
    f->addRow(QStringLiteral("De:"), edCOODe);
    f->addRow(s("Até:"), edCOOAte);
    l->addWidget(grupo);

    btTEF = botao("btTEF", s("Ações Administrativas TEF"));
    btSair = botao("btSair", QStringLiteral("Sair"));

    connect(btLeituraX, &QPushButton::clicked, this, &TfrmPDVMenuFiscalECF::btLeituraXClick);
    connect(btReducaoZ, &QPushButton::clicked, this, &TfrmPDVMenuFiscalECF::btReducaoZClick);
    connect(btLeituraMF, &QPushButton::clicked, this, &TfrmPDVMenuFiscalECF::btLeituraMFClick);
    connect(btLeituraMFS, &QPushButton::clicked, this, &TfrmPDVMenuFiscalECF::btLeituraMFSClick);
    connect(btTEF, &QPushButton::clicked, this, &TfrmPDVMenuFiscalECF::btTEFClick);
    connect(btSair, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmPDVMenuFiscalECF::executa(const std::function<void()>& acao, bool ativaECF)
{
    // Declared outside the try block, so it runs after the catch too: the printer stays active
    // until the operator closes the error message. The Ativo test covers an activation that
    // failed, and a TEF action that never needed the printer.
    const ScopeExit libera([this] {
        if (QvxECF->Ativo())
            QvxECF->Desativar();
    });
    try {
        if (ativaECF)
            QvxECF->Ativar();
        acao();
    } catch (const std::exception& e) {
        avisar(s("Erro ao completar o procedimento:") + QStringLiteral("\r\n") + QString::fromUtf8(e.what()));
    }
}

IntervaloMF TfrmPDVMenuFiscalECF::intervalo() const
{
    // Both ranges are always filled in, and porCOO tells which one was chosen. The order of start
    // and end is not checked here.
    IntervaloMF i;
    i.porCOO = rbIntervaloCOO->isChecked();
    i.dataInicial = edDataDe->date();
    i.dataFinal = edDataAte->date();
    i.cooInicial = edCOODe->value();
    i.cooFinal = edCOOAte->value();
    return i;
}

void TfrmPDVMenuFiscalECF::btLeituraXClick()
{
    executa([this] { QvxECF->PafMF_LX_Impressao(); });
}

void TfrmPDVMenuFiscalECF::btReducaoZClick()
{
    executa([this] {
        // Estado is read with the printer already activated by executa. When the printer itself
        // demands the reduction, the short circuit skips the question; otherwise a No leaves
        // without printing.
        if (QvxECF->Estado() == EstadoECF::estRequerZ ||
            perguntarSimNao(s("A Redução Z vai bloquear o ECF até o próximo dia útil. Confirma a geração da "
                              "Redução Z?")))
            QvxECF->ReducaoZ();
    });
}

void TfrmPDVMenuFiscalECF::btLeituraMFClick()
{
    executa([this] { QvxECF->PafMF_LMFC_Impressao(intervalo()); });
}

void TfrmPDVMenuFiscalECF::btLeituraMFSClick()
{
    executa([this] { QvxECF->PafMF_LMFS_Impressao(intervalo()); });
}

// The manager reaches the printer through its events, which activate it when they need it.
void TfrmPDVMenuFiscalECF::btTEFClick()
{
    executa(
        [this] {
            // The manager is started at the first use and kept by the window, so a later click
            // goes straight to ADM while it still reports itself as started.
            if (!QvxTEFD->Inicializado(tipo_tef))
                QvxTEFD->Inicializar(tipo_tef);
            QvxTEFD->ADM(tipo_tef);
        },
        false);
}

void TfrmPDVMenuFiscalECF::ligaEventosTEF()
{
    // The callbacks capture this window, which owns the manager. The inner commands capture by
    // reference, which holds only because comandoImpressora runs them before it returns; it must
    // not store or postpone them.
    TQvxTEFD& tef = *QvxTEFD;
    tef.OnComandaECF = [this](OperacaoECF operacao) { return comandaECF(operacao); };
    tef.OnComandaECFAbreVinculado = [this](const QString& coo, const QString& indice, double valor) {
        return comandoImpressora(QStringLiteral("AbreVinculado, COO: %1 IndiceECF: %2 Valor: %3")
                                     .arg(coo, indice, QString::number(valor, 'f', 2)),
                                 [&] { QvxECF->AbreCupomVinculado(coo, indice, valor); });
    };
    tef.OnComandaECFImprimeVia = [this](TipoRelatorioTEF tipo, int via, const QStringList& linhas) {
        const bool vinculado = tipo == TipoRelatorioTEF::trVinculado;
        // The whole copy goes to the printer as one text with line feeds between its lines, not as
        // one command per line.
        const QString texto = linhas.join(QLatin1Char('\n'));
        return comandoImpressora(
            QStringLiteral("ImprimeVia, Tipo: %1 Via: %2")
                .arg(vinculado ? QStringLiteral("trVinculado") : QStringLiteral("trGerencial"))
                .arg(via),
            [&] {
                if (vinculado)
                    QvxECF->LinhaCupomVinculado(texto);
                else
                    QvxECF->LinhaRelatorioGerencial(texto);
            });
    };
    // The manager's own discount or surcharge is passed on here, while the plain subtotal command
    // handled by ExecutaOperacaoECF uses 0.
    tef.OnComandaECFSubtotaliza = [this](double valor) {
        return comandoImpressora(QStringLiteral("Subtotaliza: DescAcre: ") + QString::number(valor, 'f', 2),
                                 [&] { SubtotalizaECF(*QvxECF, valor, RecProj.sInfoDevSistema1); });
    };
    tef.OnInfoECF = [this](InfoECF informacao) { return infoECF(informacao); };
    tef.OnExibeMsg = [this](OperacaoMensagem operacao, const QString& texto) {
        return exibeMensagem(operacao, texto);
    };
}

int TfrmPDVMenuFiscalECF::comandoImpressora(const QString& linha, const std::function<void()>& comando)
{
    // The request is logged before it is tried, so a failed one leaves two entries: the request
    // and then its error. The manager gets 1 for success and 0 for failure, and a standard
    // exception stops here instead of crossing the manager's code. An activation that fails counts
    // as a failed command. The printer is left active for the next request; executa releases it
    // when the whole action ends.
    log_tef << linha;
    try {
        if (!QvxECF->Ativo())
            QvxECF->Ativar();
        comando();
        return 1;
    } catch (const std::exception& e) {
        log_tef << QStringLiteral("Erro: ") + QString::fromUtf8(e.what());
        return 0;
    }
}

int TfrmPDVMenuFiscalECF::comandaECF(OperacaoECF operacao)
{
    return comandoImpressora(QStringLiteral("ComandaECF: ") + NomeOperacaoECF(operacao),
                             [&] { ExecutaOperacaoECF(*QvxECF, operacao, RecProj.sInfoDevSistema1); });
}

QString TfrmPDVMenuFiscalECF::infoECF(InfoECF informacao)
{
    log_tef << QStringLiteral("InfoECF: %1").arg(static_cast<int>(informacao));
    // Unlike the commands, this has no catch: there is no failure value to answer with, so an
    // exception from the printer leaves through the manager's event.
    return RespondeInfoECF(*QvxECF, *QvxTEFD, tipo_tef, informacao);
}

PromptAnswer TfrmPDVMenuFiscalECF::exibeMensagem(OperacaoMensagem operacao, const QString& texto)
{
    log_tef << QStringLiteral("ExibeMsg: ") + texto;
    if (operacao == OperacaoMensagem::opmYesNo) {
        // The comparison is with the exact text, so a question worded differently goes to the
        // operator.
        if (texto == kPerguntaOutrasFormasPagamento)
            return PromptAnswer::Nao;
        return perguntarSimNao(texto) ? PromptAnswer::Sim : PromptAnswer::Nao;
    }
    // An empty text counts as confirmed without opening a box, for the highlighted copy as well.
    if (texto.isEmpty())
        return PromptAnswer::Sim;
    informar(texto);
    if (operacao == OperacaoMensagem::opmDestaqueVia) {
        // Shown again 200 ms after each close until 3 s have passed since the first one.
        const QDateTime primeiroFechado = environment::now();
        // The body runs before the test, so the operator sees the text at least twice. Time counts
        // from the first close: if the second box is closed 1 s after it, a third one follows; if
        // closed after 3.1 s, the loop ends.
        do {
            Espera(200);
            informar(texto);
        } while (primeiroFechado.msecsTo(environment::now()) < 3000);
    }
    return PromptAnswer::Sim;
}

}  // namespace qvx::ecf
