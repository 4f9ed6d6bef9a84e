#pragma once
// TfrmCaixaLancaMovimento: a supply or other credit (mode "E") or a withdrawal or other debit
// (mode "S") posted as a line of the terminal's open cash session. Tag 1 when stored.

#include <QDialog>
#include <memory>
#include "shell/widgets/campo_numero.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qvx::caixa {

class TfrmCaixaLancaMovimento : public QDialog {
    Q_OBJECT
public:
    // Null, after the refusal's message, when the identification fails, no session is open
    // or no payment form can take the movement.
    static std::unique_ptr<TfrmCaixaLancaMovimento> Cria(QWidget* sender, const QString& tipomovimento);

    void btConfirmaClick();

    int Tag = 0;
    int id_usuario_caixa = 0;
    QString sCamImpCaixa;

    QLabel* lbTitulo = nullptr;
    QLabel* lbUsuario = nullptr;
    QLabel* lbData = nullptr;
    CampoNumero* edValor = nullptr;
    QLineEdit* edObservacao = nullptr;
    QComboBox* cbFormapgto = nullptr;
    QComboBox* cbCategoria = nullptr;
    QRadioButton* rbSaida = nullptr;
    QRadioButton* rbEntrada = nullptr;
    QPushButton* btConfirma = nullptr;
    QPushButton* btCancelar = nullptr;
    QPushButton* btAbrirGaveta = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TfrmCaixaLancaMovimento(QWidget* sender, bool retirada);
    void montaTela();
    // qrListaFormaPgto: the company's active forms, cash only for a withdrawal.
    bool carregaFormas();

    bool retirada_;
};

}  // namespace qvx::caixa
