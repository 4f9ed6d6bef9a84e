#pragma once
// TfrmConsCategoria ("Categoria"): the company's product categories, on the single-table list;
// "Novo" and "Abrir" open TfrmDetalheCategoria.

#include "registers/frm_detalhe_categoria.h"
#include "registers/lista_cadastro.h"

namespace qvx {

class TfrmConsCategoria : public ListaCadastro<TfrmDetalheCategoria> {
    Q_OBJECT
public:
    explicit TfrmConsCategoria(QWidget* sender);
};

}  // namespace qvx
