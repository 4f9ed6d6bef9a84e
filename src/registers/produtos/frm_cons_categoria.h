#pragma once
// TfrmConsCategoria ("Categoria"): the company's product categories, on the single-table list;
// "Novo" and "Abrir" open TfrmDetalheCategoria.

#include "registers/produtos/frm_detalhe_categoria.h"
#include "registers/produtos/lista_cadastro.h"

namespace qvx::cadastros {

class TfrmConsCategoria : public ListaCadastro<TfrmDetalheCategoria> {
    Q_OBJECT
public:
    explicit TfrmConsCategoria(QWidget* sender);
};

}  // namespace qvx::cadastros
