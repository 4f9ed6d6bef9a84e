#pragma once
// TfrmConsComposicao ("Consulta Ingrediente/Item de Composição"): the company's ingredients, on the single-table list;
// "Novo" and "Abrir" open TfrmDetalheComposicao.

#include "registers/produtos/frm_detalhe_composicao.h"
#include "registers/produtos/lista_cadastro.h"

namespace qvx::cadastros {

class TfrmConsComposicao : public ListaCadastro<TfrmDetalheComposicao> {
    Q_OBJECT
public:
    explicit TfrmConsComposicao(QWidget* sender);
};

}  // namespace qvx::cadastros
