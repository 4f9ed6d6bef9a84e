#pragma once
// TfrmConsCondicaoPagamento, "Condição de Pagamento": the company's payment conditions of
// every state.

#include "registers/comum/frm_cons_cadastro.h"

namespace qvx::cadastros {

class TfrmConsCondicaoPagamento : public TfrmConsCadastro {
    Q_OBJECT
public:
    explicit TfrmConsCondicaoPagamento(QWidget* sender);
};

}  // namespace qvx::cadastros
