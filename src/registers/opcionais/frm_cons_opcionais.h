#pragma once
// TfrmConsOpcionais ("Consulta de Opcionais"): the company's optional items; "Novo" and
// "Abrir" open TfrmDetalheOpcional.

#include "registers/opcionais/frm_detalhe_opcional.h"
#include "registers/produtos/lista_cadastro.h"

namespace qvx::cadastros {

class TfrmConsOpcionais : public ListaCadastro<TfrmDetalheOpcional> {
    Q_OBJECT
public:
    explicit TfrmConsOpcionais(QWidget* sender);
};

}  // namespace qvx::cadastros
