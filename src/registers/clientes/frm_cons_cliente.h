#pragma once
// TfrmConsCliente, "Clientes": the company's customers of every state.

#include "registers/comum/frm_cons_cadastro.h"

namespace qvx::cadastros {

class TfrmConsCliente : public TfrmConsCadastro {
    Q_OBJECT
public:
    explicit TfrmConsCliente(QWidget* sender);
};

}  // namespace qvx::cadastros
