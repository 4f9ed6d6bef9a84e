#pragma once
// TfrmConsUnidade ("Unidades de Medida"): the company's units of measure, on the single-table list;
// "Novo" and "Abrir" open TfrmDetalheUnidade.

#include "registers/produtos/frm_detalhe_unidade.h"
#include "registers/produtos/lista_cadastro.h"

namespace qvx::cadastros {

class TfrmConsUnidade : public ListaCadastro<TfrmDetalheUnidade> {
    Q_OBJECT
public:
    explicit TfrmConsUnidade(QWidget* sender);
};

}  // namespace qvx::cadastros
