#pragma once
// TfrmContasPagarInclusao ("Contas a Pagar - Inclusão"): splits one supplier invoice into
// monthly instalments, lets the operator edit them in the grid and records them.

#include <QDialog>

#include "backoffice/contas/contas_pagar.h"
#include "shell/widgets/campo_numero.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace qvx::backoffice {

class TfrmContasPagarInclusao : public QDialog {
    Q_OBJECT
public:
    TfrmContasPagarInclusao(QWidget* sender, int id_usuario);

    void Gerar();
    void Confirma();
    // The instalments as the grid holds them now.
    QList<ParcelaContaPagar> Parcelas() const;
    void reject() override;

    QDateEdit* edData = nullptr;
    QLineEdit* edFornecedor = nullptr;
    QLabel* lbFornecedor = nullptr;
    QLineEdit* edConta = nullptr;
    QLabel* lbConta = nullptr;
    QLineEdit* edNota = nullptr;
    QLineEdit* edHistorico = nullptr;
    CampoNumero* edValor = nullptr;
    QSpinBox* edParcelas = nullptr;
    QComboBox* cbEspecie = nullptr;
    QPushButton* btGerar = nullptr;
    QTableWidget* grParcelas = nullptr;
    QLabel* lbTotal = nullptr;
    QPushButton* btConfirma = nullptr;
    QPushButton* btCancelar = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void atualizaTotal();
    void gera();
    void confirma();
    int id_usuario_ = 0;
    int id_fornecedor_ = 0;
    int id_conta_ = 0;
};

}  // namespace qvx::backoffice
