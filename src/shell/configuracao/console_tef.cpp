/*
 * Exercises a card-payment component against a simulated fiscal printer and shows its state. The
 * button handlers and the manager list take the chosen manager and run one component call through
 * executa, which reports exceptions and then redraws the indicators from the component. In the
 * other direction, the component calls exibeMensagem to show texts or ask a question, and the
 * simulator writes to the log. A timer counts down highlighted messages in the operator label and
 * afterwards restores the text that was there.
 */
#include "shell/configuracao/console_tef.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "platform/prompt.h"

namespace qvx::configuracao {
namespace {

using ecf::GerenciadorTEF;

// One row of the indicator grid. nome is the suffix of the object names, so "TefDial" gives
// ckTefDial and shTefDial, while legenda is the caption the user sees.
struct GerenciadorPagina {
    GerenciadorTEF gp;
    const char* legenda;
    const char* nome;
};

// The constructor adds one check box and one marker per entry, in this order, and
// atualizaGerenciadores finds the manager again by the same index. A new entry therefore needs no
// other change to appear.
const GerenciadorPagina kGerenciadoresPagina[] = {
    {GerenciadorTEF::gpTefDial, "TEF_DIAL", "TefDial"},   {GerenciadorTEF::gpTefDisc, "TEF_DISC", "TefDisc"},
    {GerenciadorTEF::gpHiperTef, "HIPER_TEF", "HiperTef"}, {GerenciadorTEF::gpCliSiTef, "CliSiTef", "CliSiTef"},
    {GerenciadorTEF::gpVeSPague, "VeSPague", "VeSPague"},  {GerenciadorTEF::gpTefAuttar, "Auttar", "Auttar"},
};

// Tied to the 200 ms interval set in the constructor and to the divisor 5 in mostraDestaque; the
// three must change together.
constexpr int kTicksDestaque = 15;  // 3 s in steps of 200 ms

}  // namespace

TConsoleTEF::TConsoleTEF(QWidget* parent, QComboBox* gp) : QWidget(parent), QvxTEFD1(ecf::NovoTEFD()), cbGP(gp)
{
    setObjectName(QStringLiteral("pnConsoleTEF"));
    auto* l = new QVBoxLayout(this);
    auto* grade = new QGridLayout;
    int linha = 0;
    for (const GerenciadorPagina& g : kGerenciadoresPagina) {
        auto* caixa = new QCheckBox(QString::fromLatin1(g.legenda), this);
        caixa->setObjectName(QStringLiteral("ck") + QString::fromLatin1(g.nome));
        // The box only displays whether the manager is enabled; the user cannot change it.
        caixa->setEnabled(false);
        auto* marcador = new QLabel(this);
        marcador->setObjectName(QStringLiteral("sh") + QString::fromLatin1(g.nome));
        marcador->setFixedSize(16, 16);
        grade->addWidget(caixa, linha, 0);
        grade->addWidget(marcador, linha, 1);
        ckGerenciadores << caixa;
        shGerenciadores << marcador;
        ++linha;
    }
    grade->setColumnStretch(2, 1);
    l->addLayout(grade);
    auto* botoes = new QHBoxLayout;
    btInicializar = new QPushButton(QStringLiteral("Inicializar"), this);
    btInicializar->setObjectName(QStringLiteral("btInicializar"));
    btAtivarGP = new QPushButton(QStringLiteral("Ativar GP"), this);
    btAtivarGP->setObjectName(QStringLiteral("btAtivarGP"));
    btADM = new QPushButton(QStringLiteral("Administrativo TEF (ADM)"), this);
    btADM->setObjectName(QStringLiteral("btADM"));
    for (QPushButton* b : {btInicializar, btAtivarGP, btADM})
        botoes->addWidget(b);
    l->addLayout(botoes);
    lbOperador = new QLabel(this);
    lbOperador->setObjectName(QStringLiteral("lbOperador"));
    lbCliente = new QLabel(this);
    lbCliente->setObjectName(QStringLiteral("lbCliente"));
    l->addWidget(lbOperador);
    l->addWidget(lbCliente);
    mTEFLog = new QPlainTextEdit(this);
    mTEFLog->setObjectName(QStringLiteral("mTEFLog"));
    mTEFLog->setReadOnly(true);
    l->addWidget(mTEFLog);

    // The callbacks are set after the labels and the log exist, because they write to them.
    SimulaECF.registra = [this](const QString& linha) { log(linha); };
    SimulaECF.atende(*QvxTEFD1);
    QvxTEFD1->OnExibeMsg = [this](ecf::OperacaoMensagem operacao, const QString& texto) {
        return exibeMensagem(operacao, texto);
    };

    tmDestaque.setInterval(200);
    connect(&tmDestaque, &QTimer::timeout, this, &TConsoleTEF::tmDestaqueTimer);
    connect(btInicializar, &QPushButton::clicked, this, &TConsoleTEF::btInicializarClick);
    connect(btAtivarGP, &QPushButton::clicked, this, &TConsoleTEF::btAtivarGPClick);
    connect(btADM, &QPushButton::clicked, this, &TConsoleTEF::btADMClick);
    if (cbGP)
        connect(cbGP, &QComboBox::currentIndexChanged, this, &TConsoleTEF::cbGPChange);
    // Also moves the page's list to the component's current manager, so the console starts from
    // the component's state.
    atualizaGerenciadores();
}

TConsoleTEF::~TConsoleTEF() = default;

GerenciadorTEF TConsoleTEF::gpEscolhido() const
{
    // The list position is cast directly to the enum, so the items must follow the enum's order.
    // With no list, position 0 is used; an empty selection (-1) or a position past the last
    // manager gives gpNenhum.
    const int posicao = cbGP ? cbGP->currentIndex() : 0;
    if (posicao < 0 || posicao >= ecf::kQuantidadeGerenciadoresTEF)
        return GerenciadorTEF::gpNenhum;
    return static_cast<GerenciadorTEF>(posicao);
}

void TConsoleTEF::log(const QString& linha) { mTEFLog->appendPlainText(linha); }

void TConsoleTEF::atualizaGerenciadores()
{
    for (int i = 0; i < ckGerenciadores.size(); ++i) {
        const GerenciadorTEF gp = kGerenciadoresPagina[i].gp;
        ckGerenciadores[i]->setChecked(QvxTEFD1->Habilitado(gp));
        shGerenciadores[i]->setStyleSheet(QvxTEFD1->Inicializado(gp) ? QStringLiteral("background-color: lime")
                                                                     : QStringLiteral("background-color: red"));
    }
    if (cbGP) {
        // Without the blocker, moving the list would emit currentIndexChanged and lead through
        // cbGPChange and executa back into this method.
        const QSignalBlocker bloqueio(cbGP);
        cbGP->setCurrentIndex(static_cast<int>(QvxTEFD1->GPAtual()));
    }
}

void TConsoleTEF::executa(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const std::exception& e) {
        avisar(QString::fromUtf8(e.what()));
        log(QStringLiteral("Erro: ") + QString::fromUtf8(e.what()));
    }
    // Runs after a failure too. If SetGPAtual throws, the list goes back to the manager the
    // component still holds.
    atualizaGerenciadores();
}

void TConsoleTEF::cbGPChange(int)
{
    const GerenciadorTEF gp = gpEscolhido();
    executa([this, gp] { QvxTEFD1->SetGPAtual(gp); });
}

void TConsoleTEF::btInicializarClick()
{
    const GerenciadorTEF gp = gpEscolhido();
    executa([this, gp] {
        // The caption is the toggle's state, so this literal must match the one set below. It
        // changes only after the component call returns; after an exception, the next click tries
        // the same operation again.
        if (btInicializar->text() == QLatin1String("DesInicializar")) {
            QvxTEFD1->DesInicializar(gp);
            log(QStringLiteral("QvxTEFD.DesInicializar Executado"));
            btInicializar->setText(QStringLiteral("Inicializar"));
            return;
        }
        // Puts the simulated printer back in the free state before starting, which is also the
        // state btADMClick demands.
        SimulaECF.estado = SimuladorECF::Estado::Livre;
        QvxTEFD1->Inicializar(gp);
        log(QStringLiteral("Inicializar"));
        btInicializar->setText(QStringLiteral("DesInicializar"));
    });
}

void TConsoleTEF::btAtivarGPClick()
{
    const GerenciadorTEF gp = gpEscolhido();
    executa([this, gp] {
        QvxTEFD1->AtivarGP(gp);
        log(QStringLiteral("AtivarGP"));
    });
}

void TConsoleTEF::btADMClick()
{
    const GerenciadorTEF gp = gpEscolhido();
    executa([this, gp] {
        // The exception is the way to refuse: executa shows its text, logs it, and ADM is not
        // called.
        if (SimulaECF.estado != SimuladorECF::Estado::Livre)
            throw std::runtime_error("Estado do Simulador ECF deve ser Livre");
        QvxTEFD1->ADM(gp);
    });
}

// Answers the component's message requests. Only opmYesNo can return Nao; the other operations
// return Sim, which for them carries no user decision. A highlight returns at once and goes on
// counting by timer.
PromptAnswer TConsoleTEF::exibeMensagem(ecf::OperacaoMensagem operacao, const QString& texto)
{
    using ecf::OperacaoMensagem;
    switch (operacao) {
    case OperacaoMensagem::opmOK:
        informar(texto);
        break;
    case OperacaoMensagem::opmYesNo:
        return perguntarSimNao(texto) ? PromptAnswer::Sim : PromptAnswer::Nao;
    case OperacaoMensagem::opmExibirMsgOperador:
        lbOperador->setText(texto);
        break;
    case OperacaoMensagem::opmRemoverMsgOperador:
        lbOperador->clear();
        break;
    case OperacaoMensagem::opmExibirMsgCliente:
        lbCliente->setText(texto);
        break;
    case OperacaoMensagem::opmRemoverMsgCliente:
        lbCliente->clear();
        break;
    case OperacaoMensagem::opmDestaqueVia:
        // The operator text is saved only when no highlight is running. Otherwise a second
        // highlight would save the first one's countdown and restore that at the end.
        if (!tmDestaque.isActive())
            textoAnteriorOperador_ = lbOperador->text();
        destaque_ = texto;
        ticksDestaque_ = 0;
        mostraDestaque();
        tmDestaque.start();
        break;
    }
    return PromptAnswer::Sim;
}

void TConsoleTEF::mostraDestaque()
{
    // Five ticks make a second, and rounding up keeps the count from reaching 0. With 15 ticks
    // left it shows 3, with 11 left 2.2 still becomes 3, with 10 left it shows 2, and with 1 left
    // it shows 1.
    const int restantes = static_cast<int>(std::ceil((kTicksDestaque - ticksDestaque_) / 5.0));
    lbOperador->setText(destaque_ + QLatin1Char(' ') + QString::number(restantes));
}

void TConsoleTEF::tmDestaqueTimer()
{
    // Ticks 1 to 14 refresh the countdown; the 15th stops the timer and puts back the saved
    // operator text.
    ++ticksDestaque_;
    if (ticksDestaque_ < kTicksDestaque) {
        mostraDestaque();
        return;
    }
    tmDestaque.stop();
    lbOperador->setText(textoAnteriorOperador_);
}

}  // namespace qvx::configuracao
