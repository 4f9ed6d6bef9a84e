#pragma once
// The card-payment test console of the settings form's TEF page: the manager chosen in
// "Selecionar o G.P." is started, activated and asked for its administrative menu against
// the page's simulated fiscal printer; the page shows which managers are enabled and
// started, the operator's and the customer's messages and a log.

#include <QList>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "platform/ecf/qvx_tefd.h"
#include "shell/configuracao/simulador_ecf.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace qvx::configuracao {

class TConsoleTEF : public QWidget {
    Q_OBJECT
public:
    // `cbGP` is the page's "Selecionar o G.P." list.
    TConsoleTEF(QWidget* parent, QComboBox* cbGP);
    ~TConsoleTEF() override;

    std::unique_ptr<ecf::TQvxTEFD> QvxTEFD1;
    SimuladorECF SimulaECF;

    QComboBox* cbGP = nullptr;
    QPushButton* btInicializar = nullptr;
    QPushButton* btAtivarGP = nullptr;
    QPushButton* btADM = nullptr;
    QLabel* lbOperador = nullptr;
    QLabel* lbCliente = nullptr;
    QPlainTextEdit* mTEFLog = nullptr;
    // One per manager the page shows, in the order of kGerenciadoresPagina.
    QList<QCheckBox*> ckGerenciadores;
    QList<QLabel*> shGerenciadores;
    QTimer tmDestaque;

    void cbGPChange(int posicao);
    void btInicializarClick();
    void btAtivarGPClick();
    void btADMClick();
    // The highlight of a receipt copy: each tick takes 200 ms off its 3 seconds.
    void tmDestaqueTimer();

private:
    ecf::GerenciadorTEF gpEscolhido() const;
    void atualizaGerenciadores();
    void log(const QString& linha);
    void executa(const std::function<void()>& acao);
    PromptAnswer exibeMensagem(ecf::OperacaoMensagem operacao, const QString& texto);
    void mostraDestaque();

    QString textoAnteriorOperador_;
    QString destaque_;
    int ticksDestaque_ = 0;
};

}  // namespace qvx::configuracao
