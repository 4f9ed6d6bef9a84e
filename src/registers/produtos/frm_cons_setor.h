#pragma once
// TfrmConsSetor ("Setores de Estoque"): the company's stock sectors, on the single-table list;
// "Novo" and "Abrir" open TfrmDetalheSetor.

#include "registers/produtos/frm_detalhe_setor.h"
#include "registers/produtos/lista_cadastro.h"

namespace qvx::cadastros {

class TfrmConsSetor : public ListaCadastro<TfrmDetalheSetor> {
    Q_OBJECT
public:
    explicit TfrmConsSetor(QWidget* sender);
};

}  // namespace qvx::cadastros
