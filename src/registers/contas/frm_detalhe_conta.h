#pragma once
// TfrmDetalheConta, "Cadastro de Contas": one account of payables and receivables. A new
// account shows the proposed number while it is typed and is stored under the key the
// database gives it.

#include "shell/forms/frm_modelo_cadastro_simples.h"

class QCheckBox;
class QLineEdit;

namespace qvx::cadastros {

class TfrmDetalheConta : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    TfrmDetalheConta(QWidget* sender, int id_conta);

    QLineEdit* edCodigo = nullptr;
    QLineEdit* edDescricao = nullptr;
    QCheckBox* ckPagar = nullptr;
    QCheckBox* ckReceber = nullptr;

protected:
    void novoRegistro() override;
    bool validaCadastro() override;
};

}  // namespace qvx::cadastros
