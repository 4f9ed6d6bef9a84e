#pragma once
// TfrmConsBairro, "Bairro": the company's districts of every state with their fees.

#include "registers/comum/frm_cons_cadastro.h"

namespace qvx::cadastros {

class TfrmConsBairro : public TfrmConsCadastro {
    Q_OBJECT
public:
    explicit TfrmConsBairro(QWidget* sender);
};

}  // namespace qvx::cadastros
