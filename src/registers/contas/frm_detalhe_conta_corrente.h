#pragma once
// TfrmDetalheContaCorrente, "Cadastro de Conta Corrente": one bank account. Its balance is
// typed when the account is opened; the bank postings move it afterwards. A new account
// is stored under the key the database gives it.

#include "shell/forms/frm_modelo_cadastro_simples.h"

class QLineEdit;

namespace qvx::cadastros {

class TfrmDetalheContaCorrente : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    TfrmDetalheContaCorrente(QWidget* sender, int id_contacorrente);

    QLineEdit* edCodigo = nullptr;
    QLineEdit* edAgencia = nullptr;
    QLineEdit* edConta = nullptr;
    QLineEdit* edBanco = nullptr;
    QLineEdit* edSaldo = nullptr;
    QLineEdit* edObservacao = nullptr;

protected:
    void novoRegistro() override;
    bool validaCadastro() override;
};

}  // namespace qvx::cadastros
