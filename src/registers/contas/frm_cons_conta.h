#pragma once
// TfrmConsConta, "Contas": the company's accounts of every state.

#include "registers/comum/frm_cons_cadastro.h"

namespace qvx::cadastros {

class TfrmConsConta : public TfrmConsCadastro {
    Q_OBJECT
public:
    explicit TfrmConsConta(QWidget* sender);
};

}  // namespace qvx::cadastros
