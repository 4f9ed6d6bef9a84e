#pragma once
// TfrmDetalheClienteMovimentoConta, "Cliente - Movimento de Conta": a manual credit or
// debit on a customer's account. The type comes from the caller and cannot be changed; a
// debit the customer's limit does not allow is refused. Tag is 1 after a posted movement.

#include "shell/forms/frm_modelo.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qvx {
class CampoNumero;
}

namespace qvx::cadastros {

class TfrmDetalheClienteMovimentoConta : public TfrmModelo {
    Q_OBJECT
public:
    // `tipo_movimento` "C" credit or "D" debit, in any case.
    TfrmDetalheClienteMovimentoConta(QWidget* sender, int id_cliente, const QString& tipo_movimento);

    QRadioButton* rbCredito = nullptr;
    QRadioButton* rbDebito = nullptr;
    CampoNumero* edValor = nullptr;
    QLineEdit* edObservacao = nullptr;
    QPushButton* btConfirma = nullptr;
    QPushButton* btCancela = nullptr;
    int Tag = 0;

    void Confirma();

private:
    int idCliente_;
    bool debito_;
};

}  // namespace qvx::cadastros
