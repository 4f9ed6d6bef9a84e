#pragma once
// TfrmDetalheContaCorrente, "Cadastro de Conta Corrente": one bank account. Its balance is
// typed when the account is opened; the bank postings move it afterwards. A new account
// is stored under the key the database gives it.

#include "registers/comum/frm_cadastro_codigo.h"

class QLineEdit;

namespace qvx::cadastros {

class TfrmDetalheContaCorrente : public TfrmCadastroCodigo {
    Q_OBJECT
public:
    TfrmDetalheContaCorrente(QWidget* sender, int id_contacorrente);

    QLineEdit* edAgencia = nullptr;
    QLineEdit* edConta = nullptr;
    QLineEdit* edBanco = nullptr;
    QLineEdit* edSaldo = nullptr;
    QLineEdit* edObservacao = nullptr;
};

}  // namespace qvx::cadastros
