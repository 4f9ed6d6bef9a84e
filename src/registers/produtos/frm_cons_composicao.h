#pragma once
// TfrmConsComposicao ("Consulta Ingrediente/Item de Composição"): the company's ingredients, on the single-table list;
// "Novo" and "Abrir" open TfrmDetalheComposicao.

#include "registers/frm_detalhe_composicao.h"
#include "registers/lista_cadastro.h"

namespace qvx {

class TfrmConsComposicao : public ListaCadastro<TfrmDetalheComposicao> {
    Q_OBJECT
public:
    explicit TfrmConsComposicao(QWidget* sender);
};

}  // namespace qvx
