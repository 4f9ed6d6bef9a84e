#pragma once
// TfrmControleDevolucaoFechamento ("Finalizar devolução"): the return's value and the choice
// between store credit for a customer and a cash refund, with an observation.

#include "shell/forms/frm_padrao.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace qvx::devolucoes {

class TfrmControleDevolucaoFechamento : public TfrmPadrao {
    Q_OBJECT
public:
    TfrmControleDevolucaoFechamento(QWidget* sender, double valor_dev, int id_cliente);

    int Tag() const { return result() == QDialog::Accepted ? 1 : 0; }
    int id_cliente() const { return idCliente_; }
    QString observacao() const;
    bool credito() const;

    void Confirma();
    void Cancelar();
    void BuscaCliente();
    // Looks the typed code up (leaving the field).
    void ClienteExit();

    QLabel* lbValor = nullptr;
    QRadioButton* rbCredito = nullptr;
    QRadioButton* rbCaixa = nullptr;
    QLineEdit* edCliente = nullptr;
    QPushButton* btCliente = nullptr;
    QLabel* lbNomeCliente = nullptr;
    QPlainTextEdit* mmObservacao = nullptr;
    QPushButton* btConfirma = nullptr;
    QPushButton* btCancelar = nullptr;

private:
    void mostraCliente(int id);

    int idCliente_ = 0;
};

}  // namespace qvx::devolucoes
