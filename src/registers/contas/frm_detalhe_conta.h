#pragma once
// TfrmDetalheConta, "Cadastro de Contas": one account of payables and receivables. A new
// account shows the proposed number while it is typed and is stored under the key the
// database gives it.

#include "registers/comum/frm_cadastro_codigo.h"

class QCheckBox;
class QLineEdit;

namespace qvx::cadastros {

class TfrmDetalheConta : public TfrmCadastroCodigo {
    Q_OBJECT
public:
    TfrmDetalheConta(QWidget* sender, int id_conta);

    QLineEdit* edDescricao = nullptr;
    QCheckBox* ckPagar = nullptr;
    QCheckBox* ckReceber = nullptr;
};

}  // namespace qvx::cadastros
