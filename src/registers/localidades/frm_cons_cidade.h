#pragma once
// TfrmConsCidade, "Cidades": every city with its state; the rows are read again after a
// city is opened.

#include "registers/comum/frm_cons_cadastro.h"

namespace qvx::cadastros {

class TfrmConsCidade : public TfrmConsCadastro {
    Q_OBJECT
public:
    explicit TfrmConsCidade(QWidget* sender);
};

}  // namespace qvx::cadastros
