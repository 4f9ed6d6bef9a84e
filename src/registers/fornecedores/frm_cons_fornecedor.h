#pragma once
// TfrmConsFornecedor, "Fornecedores": the company's suppliers of every state.

#include "registers/comum/frm_cons_cadastro.h"

namespace qvx::cadastros {

class TfrmConsFornecedor : public TfrmConsCadastro {
    Q_OBJECT
public:
    explicit TfrmConsFornecedor(QWidget* sender);
};

}  // namespace qvx::cadastros
