#pragma once
// TfrmContasareceberinclusao ("INCLUSÃO CONTAS A RECEBER"): a customer's note split into
// monthly instalments, recorded with the debit of the note on the customer's account after
// the credit checks (credit state, overdue instalments with a release by a user who may).

#include <QDate>
#include <QDialog>

#include "backoffice/contas/contas_receber.h"
#include "shell/widgets/campo_numero.h"

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace qvx::backoffice {

class TfrmContasareceberinclusao : public QDialog {
    Q_OBJECT
public:
    explicit TfrmContasareceberinclusao(QWidget* owner);

    void Gerar();
    void Confirma();
    QList<ParcelaConta> Parcelas() const;

    QLineEdit* edCliente = nullptr;
    QLabel* lbCliente = nullptr;
    QLineEdit* edConta = nullptr;
    QLabel* lbConta = nullptr;
    QLineEdit* edNota = nullptr;
    CampoNumero* edValorNota = nullptr;
    QSpinBox* edParcelas = nullptr;
    QComboBox* cbEspecie = nullptr;
    QLineEdit* edHistorico = nullptr;
    QDateTimeEdit* edData = nullptr;
    QPushButton* btGerar = nullptr;
    QTableWidget* grParcelas = nullptr;
    QPushButton* btConfirma = nullptr;
    QPushButton* btCancelar = nullptr;
    int id_usuario = 0;
    // What the last confirmed inclusion launched: the customer and the instalments' period.
    int id_cliente_incluido = 0;
    ContasIncluidas incluidas;  // what the last confirmation launched

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void gera();
    void confirma();
    // The credit checks and, with overdue instalments, the question and the release.
    bool autorizaCliente();
    int id_cliente_ = 0;
    int id_conta_ = 0;
};

}  // namespace qvx::backoffice
