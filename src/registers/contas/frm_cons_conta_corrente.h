#pragma once
// TfrmConsContaCorrente, "Conta Corrente": the company's bank accounts of every state.

#include "registers/comum/frm_cons_cadastro.h"

namespace qvx::cadastros {

class TfrmConsContaCorrente : public TfrmConsCadastro {
    Q_OBJECT
public:
    explicit TfrmConsContaCorrente(QWidget* sender);
};

}  // namespace qvx::cadastros
