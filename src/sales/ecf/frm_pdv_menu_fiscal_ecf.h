#pragma once
// TfrmPDVMenuFiscalECF, "Menu Fiscal - ECF": the fiscal printer's mandatory readings (X,
// Z reduction, complete and simplified fiscal-memory readings by dates or COO numbers) and
// the card-payment manager's administrative functions. Each printer command activates the
// printer and releases it afterwards, after an error too; the manager's requests to the
// printer and its messages are answered here while it works.

#include <QDialog>
#include <QStringList>
#include <memory>

#include "platform/ecf/qvx_ecf.h"
#include "platform/ecf/qvx_tefd.h"

class QDateEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace qvx::ecf {

class TfrmPDVMenuFiscalECF : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPDVMenuFiscalECF(QWidget* parent = nullptr);
    ~TfrmPDVMenuFiscalECF() override;

    GerenciadorTEF tipo_tef = GerenciadorTEF::gpTefDial;
    QStringList log_tef;  // the manager's requests of this window, kept in memory only
    std::unique_ptr<TQvxECF> QvxECF;
    std::unique_ptr<TQvxTEFD> QvxTEFD;

    QPushButton* btLeituraX = nullptr;
    QPushButton* btReducaoZ = nullptr;
    QPushButton* btLeituraMF = nullptr;
    QPushButton* btLeituraMFS = nullptr;
    QPushButton* btTEF = nullptr;
    QPushButton* btSair = nullptr;
    QRadioButton* rbIntervaloData = nullptr;
    QRadioButton* rbIntervaloCOO = nullptr;
    QDateEdit* edDataDe = nullptr;
    QDateEdit* edDataAte = nullptr;
    QSpinBox* edCOODe = nullptr;
    QSpinBox* edCOOAte = nullptr;

    void btLeituraXClick();
    void btReducaoZClick();
    void btLeituraMFClick();
    void btLeituraMFSClick();
    void btTEFClick();

private:
    void criaControles();
    void ligaEventosTEF();
    // Runs `acao` with the printer activated, showing any failure; the printer is released
    // afterwards in every case.
    void executa(const std::function<void()>& acao, bool ativaECF = true);
    IntervaloMF intervalo() const;
    int comandaECF(OperacaoECF operacao);
    int comandoImpressora(const QString& linha, const std::function<void()>& comando);
    QString infoECF(InfoECF informacao);
    PromptAnswer exibeMensagem(OperacaoMensagem operacao, const QString& texto);
};

}  // namespace qvx::ecf
