#pragma once
// TfrmConsFormaPgto, "Formas de Pagamento": the company's payment forms of every state.

#include "registers/comum/frm_cons_cadastro.h"

namespace qvx::cadastros {

class TfrmConsFormaPgto : public TfrmConsCadastro {
    Q_OBJECT
public:
    explicit TfrmConsFormaPgto(QWidget* sender);
};

}  // namespace qvx::cadastros
