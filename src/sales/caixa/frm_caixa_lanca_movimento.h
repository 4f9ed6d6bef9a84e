#pragma once
// TfrmCaixaLancaMovimento: a supply or other credit (mode "E") or a withdrawal or other debit
// (mode "S") posted as a line of the terminal's open cash session. Tag 1 when stored.

#include <QDialog>
#include <memory>

#include "sales/caixa/formulario_caixa.h"
#include "shell/widgets/campo_numero.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qvx::caixa {

class TfrmCaixaLancaMovimento : public FormularioCaixa {
    Q_OBJECT
public:
    // Null, after the refusal's message, when the identification fails, no session is open
    // or no payment form can take the movement.
    static std::unique_ptr<TfrmCaixaLancaMovimento> Cria(QWidget* sender, const QString& tipomovimento);

    void btConfirmaClick();

    QLabel* lbUsuario = nullptr;
    QLabel* lbData = nullptr;
    CampoNumero* edValor = nullptr;
    QComboBox* cbFormapgto = nullptr;
    QComboBox* cbCategoria = nullptr;
    QRadioButton* rbSaida = nullptr;
    QRadioButton* rbEntrada = nullptr;

private:
    void confirma();
    TfrmCaixaLancaMovimento(QWidget* sender, bool retirada);
    void montaTela();
    // qrListaFormaPgto: the company's active forms, cash only for a withdrawal.
    bool carregaFormas();

    bool retirada_;
};

}  // namespace qvx::caixa
